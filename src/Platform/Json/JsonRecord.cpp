/*
 * Reads typed members out of JSON objects, builds objects from typed values, and converts between
 * JSON and text. The read methods put problems into a shared Report under a dotted path and return
 * false without touching the output, so a caller passes its default in and can go on reading to
 * gather further errors. Floats are written by their shortest decimal, with null for NaN and
 * infinities. Dumping replaces malformed UTF-8 only after a strict attempt fails, and Parse hands
 * back its failure as text.
 */
#include "Platform/Json/JsonRecord.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "Platform/Engine/Log.h"

namespace Platform::Json {

// ---- Paths and reports --------------------------------------------------------------------

std::string MemberPath(std::string_view parent, std::string_view name) {
    // With parent player and name hp the result is player.hp; an empty side adds no dot, so a
    // member of the root is just hp.
    if (parent.empty()) return std::string(name);
    if (name.empty()) return std::string(parent);
    std::string path;
    path.reserve(parent.size() + 1 + name.size());
    path.append(parent).append(".").append(name);
    return path;
}

std::string ElementPath(std::string_view parent, std::size_t index) {
    return std::string(parent) + "[" + std::to_string(index) + "]";
}

const char* TypeName(const Value& value) {
    switch (value.type()) {
        case Value::value_t::object: return "object";
        case Value::value_t::array: return "array";
        case Value::value_t::string: return "string";
        case Value::value_t::boolean: return "boolean";
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned:
        case Value::value_t::number_float: return "number";
        case Value::value_t::null: return "null";
        case Value::value_t::binary: return "binary";
        case Value::value_t::discarded: return "nothing";
    }
    return "nothing";
}

std::string Problem::Text() const { return path.empty() ? message : path + ": " + message; }

void Report::AddError(std::string path, std::string message) {
    errors_.push_back({std::move(path), std::move(message)});
}

void Report::AddWarning(std::string path, std::string message) {
    warnings_.push_back({std::move(path), std::move(message)});
}

// ---- Object reader -------------------------------------------------------------------------

namespace {
std::string Found(const Value& v) { return std::string(", found ") + TypeName(v); }

std::string VectorText(Engine::Vector3 v) {
    return "(" + FloatText(v.x) + ", " + FloatText(v.y) + ", " + FloatText(v.z) + ")";
}
}  // namespace

// Keeps pointers to the value and the report, so both must outlive the reader. A value that is not
// an object is reported here, and Has() then answers false.
ObjectReader::ObjectReader(const Value& value, std::string path, Report& report)
    : value_(&value), path_(std::move(path)), report_(&report), isObject_(value.is_object()) {
    if (!isObject_) report_->AddError(path_, std::string("must be an object") + Found(value));
}

bool ObjectReader::Has(std::string_view name) const { return isObject_ && Lookup(name) != nullptr; }

const Value* ObjectReader::Lookup(std::string_view name) const {
    // Exact, case-sensitive names: a misspelt member reads as missing and is reported as such.
    const auto it = value_->find(name);
    return it == value_->end() ? nullptr : &*it;
}

void ObjectReader::Error(std::string_view name, std::string message) const {
    report_->AddError(PathOf(name), std::move(message));
}

void ObjectReader::Warning(std::string_view name, std::string message) const {
    report_->AddWarning(PathOf(name), std::move(message));
}

void ObjectReader::ReportMissing(std::string_view name, Missing missing, const std::string& kept) const {
    // A Missing setting other than these two reports nothing. The kept text completes the warning,
    // as in: missing, using the default 1.5.
    if (missing == Missing::Refuse) {
        Error(name, "missing");
    } else if (missing == Missing::Warn) {
        Warning(name, "missing, using " + kept);
    }
}

// On entry out holds the default, which the missing report quotes; it is overwritten only after
// the checks pass. Integers are accepted, so 3 reads as 3.0.
bool ObjectReader::ReadFloat(std::string_view name, float& out, Missing missing) const {
    const Value* m = Find(name, missing, [&] { return "the default " + FloatText(out); });
    if (!m) return false;
    if (!m->is_number()) {
        Error(name, "must be a number" + Found(*m));
        return false;
    }
    // A double beyond the float range turns into an infinity here, which is refused as well.
    const float value = static_cast<float>(m->get<double>());
    if (!std::isfinite(value)) {
        Error(name, "must be a finite number");
        return false;
    }
    out = value;
    return true;
}

bool ObjectReader::ReadInt(std::string_view name, std::int32_t& out, Missing missing) const {
    const Value* m = Find(name, missing, [&] { return "the default " + std::to_string(out); });
    if (!m) return false;
    // Tests the stored kind, not the value: 3.0 is parsed as a float and refused, and the message
    // then shows the number itself.
    if (!m->is_number_integer()) {
        Error(name, "must be an integer" + (m->is_number() ? std::string(", found ") + m->dump() : Found(*m)));
        return false;
    }
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    // Unsigned values are compared as unsigned, because 18446744073709551615 read as a signed
    // 64-bit number would become -1 and pass the range test.
    const bool inRange = m->is_number_unsigned() ? m->get<std::uint64_t>() <= static_cast<std::uint64_t>(hi)
                                                 : m->get<std::int64_t>() >= lo && m->get<std::int64_t>() <= hi;
    if (!inRange) {
        Error(name, "must be a 32-bit integer, found " + m->dump());
        return false;
    }
    out = static_cast<std::int32_t>(m->get<std::int64_t>());
    return true;
}

bool ObjectReader::ReadBool(std::string_view name, bool& out, Missing missing) const {
    const Value* m = Find(name, missing, [&] { return std::string("the default ") + (out ? "true" : "false"); });
    if (!m) return false;
    if (!m->is_boolean()) {
        Error(name, "must be true or false" + Found(*m));
        return false;
    }
    out = m->get<bool>();
    return true;
}

bool ObjectReader::ReadString(std::string_view name, std::string& out, Missing missing) const {
    const Value* m = Find(name, missing, [&] { return "the default \"" + out + "\""; });
    if (!m) return false;
    if (!m->is_string()) {
        Error(name, "must be a string" + Found(*m));
        return false;
    }
    out = m->get<std::string>();
    return true;
}

bool ObjectReader::ReadVector3(std::string_view name, Engine::Vector3& out, Missing missing) const {
    const Value* m = Find(name, missing, [&] { return "the default " + VectorText(out); });
    if (!m) return false;
    // The axis reads add to the same report, so comparing its error count shows whether one
    // failed. Their results are not chained, so a vector lacking x and z yields two errors, and
    // out changes only as a whole.
    const std::size_t before = report_->Errors().size();
    ObjectReader inner(*m, PathOf(name), *report_);
    if (!inner.IsObject()) return false;
    Engine::Vector3 v = out;
    inner.ReadFloat("x", v.x, Missing::Refuse);
    inner.ReadFloat("y", v.y, Missing::Refuse);
    inner.ReadFloat("z", v.z, Missing::Refuse);
    if (report_->Errors().size() != before) return false;
    out = v;
    return true;
}

// ---- Object writer -------------------------------------------------------------------------

ObjectWriter& ObjectWriter::WriteFloat(std::string_view name, float value) {
    // Assigns through operator[], as the other writers do, so writing a name again replaces its
    // earlier value. NaN and infinities become null, which ReadFloat refuses on the way back.
    value_[std::string(name)] = FloatValue(value);
    return *this;
}

ObjectWriter& ObjectWriter::WriteInt(std::string_view name, std::int32_t value) {
    value_[std::string(name)] = value;
    return *this;
}

ObjectWriter& ObjectWriter::WriteBool(std::string_view name, bool value) {
    value_[std::string(name)] = value;
    return *this;
}

ObjectWriter& ObjectWriter::WriteString(std::string_view name, std::string_view value) {
    value_[std::string(name)] = std::string(value);
    return *this;
}

ObjectWriter& ObjectWriter::WriteVector3(std::string_view name, Engine::Vector3 value) {
    value_[std::string(name)] = Vector3Value(value);
    return *this;
}

ObjectWriter& ObjectWriter::WriteRecord(std::string_view name, Value record) {
    value_[std::string(name)] = std::move(record);
    return *this;
}

// ---- Text helpers --------------------------------------------------------------------------

std::string FloatText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    // Without a precision to_chars writes the shortest digits that read back as the same float.
    // That is far below 64 characters, so the error code is not consulted; the text has no
    // terminator and ends at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

Value FloatValue(float value) {
    if (!std::isfinite(value)) return nullptr;
    // The double nearest to the float's shortest decimal prints as that decimal, and casting it
    // back to float yields `value` again.
    const std::string text = FloatText(value);
    double d = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return d;
}

Value Vector3Value(Engine::Vector3 value) {
    Value v = Value::object();
    v["x"] = FloatValue(value.x);
    v["y"] = FloatValue(value.y);
    v["z"] = FloatValue(value.z);
    return v;
}

// ---- Outside text ------------------------------------------------------------------------

namespace {

// Shared by the whole process and atomic, so dumps on several threads still log one warning.
std::atomic<bool> g_replacedLogged{false};

// The length of the well-formed UTF-8 sequence at the start of `s` (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0 when there is none.
std::size_t SequenceLength(std::string_view s) {
    // Read as unsigned, since a signed char would make bytes from 0x80 up negative and break the
    // comparisons. The text must not be empty, because b(0) is read unchecked; both callers loop
    // while bytes remain.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    // The first byte sets the length, and a few narrow the second byte: after 0xE0 it starts at
    // 0xA0 to shut out overlong forms, after 0xED it stops at 0x9F to shut out surrogates.
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c == 0xE0) n = 3, lo = 0xA0;
    else if (c == 0xED) n = 3, hi = 0x9F;
    else if (c >= 0xE1 && c <= 0xEF) n = 3;
    else if (c == 0xF0) n = 4, lo = 0x90;
    else if (c == 0xF4) n = 4, hi = 0x8F;
    else if (c >= 0xF1 && c <= 0xF3) n = 4;
    else return 0;
    // The size test comes first, so a sequence cut off by the end of the text returns 0 without
    // reading past it.
    if (s.size() < n || b(1) < lo || b(1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i) {
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    }
    return n;
}

void NoteReplaced() {
    if (g_replacedLogged.exchange(true)) return;
    Engine::Log::Warning("[Json] Text that is not valid UTF-8 was written with U+FFFD in place of its bad bytes");
}

// Strict first, so clean text costs nothing extra; the replacing dump only after a refusal.
template <class J>
std::string Dump(const J& value, int indent) {
    try {
        return value.dump(indent, ' ', false, J::error_handler_t::strict);
    } catch (const typename J::type_error&) {
        NoteReplaced();
        return value.dump(indent, ' ', false, J::error_handler_t::replace);
    }
}

}  // namespace

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceLength(text.substr(i));
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string ToUtf8(std::string_view text) {
    if (IsUtf8(text)) return std::string(text);
    std::string out;
    // Each replaced byte grows the text by two, so the spare 8 bytes cover four replacements
    // before the string has to grow.
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceLength(text.substr(i));
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Moves on by one byte and tries again there, so valid text after the damage survives:
            // A, 0xE2, 0x82, B becomes A, two replacement characters and B.
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

// An indent of -1 makes the library write everything on one line.
std::string DumpCompact(const Value& value) { return Dump(value, -1); }
std::string DumpCompact(const nlohmann::json& value) { return Dump(value, -1); }
std::string DumpPretty(const Value& value, int indent) { return Dump(value, indent) + "\n"; }
std::string DumpPretty(const nlohmann::json& value, int indent) { return Dump(value, indent) + "\n"; }

bool ReplacedTextLogged() { return g_replacedLogged.load(); }
void ResetReplacedTextLogForTests() { g_replacedLogged.store(false); }

std::optional<Value> Parse(std::string_view text, std::string& error) {
    try {
        // Success leaves error untouched. Further text after the first complete value counts as a
        // parse error.
        return Value::parse(text.begin(), text.end());
    } catch (const Value::parse_error& e) {
        // Drop the library's "[json.exception.parse_error.101] parse error " prefix.
        std::string what = e.what();
        const std::string marker = "parse error ";
        const auto at = what.find(marker);
        error = at == std::string::npos ? what : what.substr(at + marker.size());
        return std::nullopt;
    } catch (const std::exception& e) {
        // Reached for failures that are not syntax errors, such as a number like 1e999 that
        // overflows a double; the message keeps its library prefix.
        error = e.what();
        return std::nullopt;
    }
}

}  // namespace Platform::Json
