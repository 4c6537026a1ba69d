// Reading and writing plain records as JSON over `nlohmann::ordered_json`.
//
// Reading: an `ObjectReader` wraps one JSON object and reads members by their exact name into
// typed fields. It never throws; every problem goes into a shared `Report` with the member's
// full path ("levelsList[2].charactersList[0].waitingPercentage"), so a caller can tell a level
// designer exactly what to fix. A missing member keeps the field's current value (its default)
// and is refused, reported as a warning or accepted silently, as the caller asks.
//
// Writing: an `ObjectWriter` appends members in call order, so a record written field by field
// comes out in its declaration order. Floats are written as the shortest decimal that reads
// back as the same 32-bit float, so files stay readable and round trips are exact.
//
// Sections: paths and reports; the object reader; the object writer; text helpers; outside text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Engine/Math.h"

namespace Platform::Json {

using Value = nlohmann::ordered_json;

// ---- Paths and reports --------------------------------------------------------------------

// "parent.name", or "name" at the root (empty parent).
std::string MemberPath(std::string_view parent, std::string_view name);
// "parent[index]".
std::string ElementPath(std::string_view parent, std::size_t index);

// "object", "array", "string", "number", "boolean" or "null": for messages.
const char* TypeName(const Value& value);

struct Problem {
    std::string path;     // where it is; empty for the document itself
    std::string message;  // what is wrong, e.g. "must be greater than 0"

    // "path: message", or the message alone for the document itself.
    std::string Text() const;
    bool operator==(const Problem&) const = default;
};

// What reading found, in document order. Errors make the document unusable; warnings do not.
class Report {
public:
    void AddError(std::string path, std::string message);
    void AddWarning(std::string path, std::string message);

    bool HasErrors() const { return !errors_.empty(); }
    const std::vector<Problem>& Errors() const { return errors_; }
    const std::vector<Problem>& Warnings() const { return warnings_; }

private:
    std::vector<Problem> errors_;
    std::vector<Problem> warnings_;
};

// What a missing member means to the record being read.
enum class Missing {
    Refuse,  // an error: the record cannot do without it
    Warn,    // keep the default and report a warning that names it
    Allow,   // keep the default silently (members the record does not use in this form)
};

// ---- Object reader -------------------------------------------------------------------------

class ObjectReader {
public:
    // `value` must outlive the reader. A value that is not an object is reported once here;
    // every read on such a reader then fails without further reports.
    ObjectReader(const Value& value, std::string path, Report& report);

    bool IsObject() const { return isObject_; }
    const std::string& Path() const { return path_; }
    Report& GetReport() const { return *report_; }
    bool Has(std::string_view name) const;
    std::string PathOf(std::string_view name) const { return MemberPath(path_, name); }

    // Reports a problem of member `name` (or of this object for an empty name).
    void Error(std::string_view name, std::string message) const;
    void Warning(std::string_view name, std::string message) const;

    // Each read returns true when the member was present and well-formed and `out` was set.
    // Otherwise `out` keeps its value: a missing member is handled as `missing` says, a
    // malformed one is always an error.

    // Any JSON number that is finite as a 32-bit float.
    bool ReadFloat(std::string_view name, float& out, Missing missing) const;
    // A JSON integer within the 32-bit range; 2.0 is not an integer here.
    bool ReadInt(std::string_view name, std::int32_t& out, Missing missing) const;
    bool ReadBool(std::string_view name, bool& out, Missing missing) const;
    bool ReadString(std::string_view name, std::string& out, Missing missing) const;
    // {"x":..,"y":..,"z":..}; all three components are required.
    bool ReadVector3(std::string_view name, Engine::Vector3& out, Missing missing) const;

    // An enumeration stored as its integer value. `fromInt(int32_t)` returns
    // `std::optional<E>`, empty for a value the enumeration does not know; `what` names the
    // enumeration in the message ("unknown item kind 4").
    template <class E, class FromInt>
    bool ReadEnum(std::string_view name, E& out, Missing missing, FromInt fromInt, std::string_view what) const {
        static_assert(std::is_enum_v<E>);
        std::int32_t raw = static_cast<std::int32_t>(out);
        if (!ReadInt(name, raw, missing)) return false;
        const std::optional<E> value = fromInt(raw);
        if (!value) {
            Error(name, "unknown " + std::string(what) + " " + std::to_string(raw));
            return false;
        }
        out = *value;
        return true;
    }

    // A nested record: `read(const ObjectReader&, T&)` reads its members.
    template <class T, class ReadFn>
    bool ReadRecord(std::string_view name, T& out, Missing missing, ReadFn read) const {
        const Value* member = Find(name, missing, [] { return std::string("the default record"); });
        if (!member) return false;
        const std::size_t before = report_->Errors().size();
        ObjectReader inner(*member, PathOf(name), *report_);
        if (!inner.IsObject()) return false;
        T value = out;
        read(inner, value);
        if (report_->Errors().size() != before) return false;
        out = std::move(value);
        return true;
    }

    // An array of records: each element is read into a default-constructed `T` by
    // `read(const ObjectReader&, T&)`. A missing array keeps `out` (normally empty).
    template <class T, class ReadFn>
    bool ReadRecordArray(std::string_view name, std::vector<T>& out, Missing missing, ReadFn read) const {
        const Value* member = Find(name, missing, [&] {
            return out.empty() ? std::string("an empty list") : "the default list of " + std::to_string(out.size());
        });
        if (!member) return false;
        const std::string path = PathOf(name);
        if (!member->is_array()) {
            report_->AddError(path, std::string("must be an array, found ") + TypeName(*member));
            return false;
        }
        const std::size_t before = report_->Errors().size();
        std::vector<T> values;
        values.reserve(member->size());
        for (std::size_t i = 0; i < member->size(); ++i) {
            ObjectReader element((*member)[i], ElementPath(path, i), *report_);
            T value{};
            if (element.IsObject()) read(element, value);
            values.push_back(std::move(value));
        }
        if (report_->Errors().size() != before) return false;
        out = std::move(values);
        return true;
    }

private:
    // The member, or null when it is missing or this reader is not over an object. A missing
    // member is handled as `missing` says; `kept()` describes what the field keeps instead
    // ("the default 5"), for the warning.
    template <class Kept>
    const Value* Find(std::string_view name, Missing missing, Kept kept) const {
        if (!isObject_) return nullptr;
        const Value* member = Lookup(name);
        if (!member && missing != Missing::Allow) ReportMissing(name, missing, kept());
        return member;
    }
    const Value* Lookup(std::string_view name) const;
    void ReportMissing(std::string_view name, Missing missing, const std::string& kept) const;

    const Value* value_;
    std::string path_;
    Report* report_;
    bool isObject_;
};

// ---- Object writer -------------------------------------------------------------------------

class ObjectWriter {
public:
    ObjectWriter() : value_(Value::object()) {}

    ObjectWriter& WriteFloat(std::string_view name, float value);
    ObjectWriter& WriteInt(std::string_view name, std::int32_t value);
    ObjectWriter& WriteBool(std::string_view name, bool value);
    ObjectWriter& WriteString(std::string_view name, std::string_view value);
    ObjectWriter& WriteVector3(std::string_view name, Engine::Vector3 value);
    template <class E>
    ObjectWriter& WriteEnum(std::string_view name, E value) {
        static_assert(std::is_enum_v<E>);
        return WriteInt(name, static_cast<std::int32_t>(value));
    }
    // A nested record, already written.
    ObjectWriter& WriteRecord(std::string_view name, Value record);
    // An array of records: `write(const T&)` returns each element's `Value`.
    template <class T, class WriteFn>
    ObjectWriter& WriteRecordArray(std::string_view name, const std::vector<T>& values, WriteFn write) {
        Value array = Value::array();
        for (const T& v : values) array.push_back(write(v));
        return WriteRecord(name, std::move(array));
    }

    const Value& Get() const { return value_; }
    Value Take() { return std::move(value_); }

private:
    Value value_;
};

// ---- Text helpers --------------------------------------------------------------------------

// A JSON number holding the shortest decimal that reads back as exactly `value`; null for a
// value JSON cannot hold (NaN, infinities), which the reader then refuses.
Value FloatValue(float value);
Value Vector3Value(Engine::Vector3 value);
// The shortest decimal text of a float ("5", "0.4", "-3.25").
std::string FloatText(float value);

// ---- Outside text ------------------------------------------------------------------------
//
// Text from outside (the hub's store, servers, files, the command line) may hold any bytes.
// Every writer of JSON goes through the dumps below, which never throw: bytes that are not
// UTF-8 are written as U+FFFD, and the first time that happens in a run it is logged once.

bool IsUtf8(std::string_view text);
// `text` itself when it is UTF-8; otherwise a copy with U+FFFD for each byte that is not.
std::string ToUtf8(std::string_view text);

// One line, no spaces.
std::string DumpCompact(const Value& value);
std::string DumpCompact(const nlohmann::json& value);
// Indented by `indent` spaces, with a final newline.
std::string DumpPretty(const Value& value, int indent = 2);
std::string DumpPretty(const nlohmann::json& value, int indent = 2);

// Whether a dump has replaced text in this run (its log line is written once); tests reset it.
bool ReplacedTextLogged();
void ResetReplacedTextLogForTests();

// Parses without throwing: the value, or an empty optional with `error` set to where and why
// the text is not JSON ("at line 3, column 7: syntax error ...").
std::optional<Value> Parse(std::string_view text, std::string& error);

}  // namespace Platform::Json
