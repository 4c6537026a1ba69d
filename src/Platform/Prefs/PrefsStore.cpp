/*
 * Holds typed values in a map and converts them to and from JSON. Load gives StoreFile::Load a
 * callback that fills a scratch map, and that map replaces the live one only when the whole
 * document was accepted. The setters go through Put, which marks the store dirty on a real change,
 * and Save writes nothing while it is clean. A load that leaves a bad file in place also blocks
 * Save until a later Load ends differently.
 */
#include "Platform/Prefs/PrefsStore.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "Platform/Engine/Log.h"
#include "Platform/Json/JsonRecord.h"
#include "Platform/Prefs/AtomicFile.h"
#include "Platform/Prefs/StoreFile.h"

// File layout: {"format":1,"values":{"<key>":{"type":"int"|"long"|"float"|"string","value":...}}}.
// The type is stored because JSON numbers alone cannot tell a 32-bit from a 64-bit integer.

namespace Platform::Prefs {

using Platform::Engine::Log;
using nlohmann::json;

namespace {
// Load accepts exactly this number, so raising it makes every existing file count as bad unless
// Load learns to read the old format too.
constexpr int FORMAT = 1;
constexpr const char* LOG_PREFIX = "[Prefs]:";

// These names go into the file and must match the ones Load compares. The last branch stands for
// std::string, the one remaining alternative of Value.
template <typename T>
const char* TypeName() {
    if constexpr (std::is_same_v<T, int32_t>) return "int";
    else if constexpr (std::is_same_v<T, int64_t>) return "long";
    else if constexpr (std::is_same_v<T, float>) return "float";
    else return "string";
}
// Whether a stored number is an integer that T holds exactly (no wrap of huge unsigned values).
template <typename T>
bool FitsInteger(const json& v) {
    // Has to come first: is_number_integer() is also true for unsigned numbers, and reading 2^63
    // or more as int64_t would wrap to a negative that passes the range test. For int32_t,
    // 4294967295 is compared with 2147483647 and refused.
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max());
    if (!v.is_number_integer()) return false;
    const int64_t n = v.get<int64_t>();
    return n >= std::numeric_limits<T>::min() && n <= std::numeric_limits<T>::max();
}
}  // namespace

PrefsStore::PrefsStore(std::filesystem::path directory) : path_(std::move(directory /= FILE_NAME)) {}

bool PrefsStore::Load() {
    // One bad entry refuses the whole document, possibly after earlier entries were stored here,
    // so values_ is not touched until the result is known.
    std::map<std::string, Value, std::less<>> loaded;
    auto accept = [&loaded](const json& doc) -> std::string {
        if (!doc.is_object()) return "not a JSON object";
        auto format = doc.find("format");
        // The integer test also keeps out 1.0, which get() would convert to 1, and a string, on
        // which get() would throw.
        if (format == doc.end() || !format->is_number_integer() || format->get<long long>() != FORMAT) return "unknown format";
        auto values = doc.find("values");
        if (values == doc.end() || !values->is_object()) return "no \"values\" object";
        for (const auto& [key, entry] : values->items()) {
            std::string bad = "bad entry \"" + key + "\"";
            // The contains() checks must precede the lookups, because operator[] on a const json
            // has no defined result for an absent key.
            if (!entry.is_object() || !entry.contains("type") || !entry.contains("value") || !entry["type"].is_string()) return bad;
            const std::string type = entry["type"].get<std::string>();
            const json& v = entry["value"];
            // The stored type picks the alternative, not the size of the number: a "long" of 5
            // stays 64-bit, and GetInt on it gives the default.
            if (type == "int" && FitsInteger<int32_t>(v)) {
                loaded[key] = v.get<int32_t>();
            } else if (type == "long" && FitsInteger<int64_t>(v)) {
                // Integers pass too, so 3 loads as 3.0f. The range is tested as a double before
                // narrowing: 1e39 is above the largest float, about 3.4e38, and is refused.
                loaded[key] = v.get<int64_t>();
            } else if (type == "float" && v.is_number() && std::fabs(v.get<double>()) <= std::numeric_limits<float>::max()) {
                loaded[key] = v.get<float>();
            } else if (type == "string" && v.is_string()) {
                // A known type that gets past this branch has a value that failed its test, such
                // as an "int" of 3000000000.
                loaded[key] = v.get<std::string>();
            } else if (type == "int" || type == "long" || type == "float" || type == "string") {
                return bad + ": not a valid " + type;  // the value itself is not logged
            } else {
                return bad + ": unknown type \"" + type + "\"";
            }
        }
        return {};
    };

    const StoreLoadStatus status = StoreFile::Load(path_, LOG_PREFIX, accept);
    // Every status but Loaded empties the store, so a reload also drops changes that were not
    // saved.
    values_ = status == StoreLoadStatus::Loaded ? std::move(loaded) : decltype(values_){};
    dirty_ = false;
    writeBlocked_ = status == StoreLoadStatus::Unreadable;
    // A file that was set aside gives false as well, although the store is then empty and can be
    // saved.
    return status == StoreLoadStatus::Loaded || status == StoreLoadStatus::Missing;
}

bool PrefsStore::Save() {
    // Tested before the block, so a blocked store without changes still reports success.
    if (!dirty_) return true;
    if (writeBlocked_) {
        Log::Error(std::string(LOG_PREFIX) + " Not saving: " + path_.string() + " could not be set aside and is left untouched.");
        return false;
    }
    json values = json::object();
    // Each value is written under the name of the alternative it holds: an int32_t of 7 becomes
    // {"type":"int","value":7}.
    for (const auto& [key, value] : values_) {
        // clang 14 cannot capture a structured binding, hence the named capture.
        std::visit([&values, &name = key](const auto& v) { values[name] = {{"type", TypeName<std::decay_t<decltype(v)>>()}, {"value", v}}; }, value);
    }
    const json doc = {{"format", FORMAT}, {"values", std::move(values)}};
    FileResult written = AtomicFile::Write(path_, Platform::Json::DumpPretty(doc, 2));
    if (!written) {
        Log::Error(std::string(LOG_PREFIX) + " Cannot save " + path_.string() + ": " + written.error);
        return false;
    }
    // Reached only after a successful write, so a failed one is tried again by the next Save.
    dirty_ = false;
    return true;
}

template <typename T>
const T* PrefsStore::Find(std::string_view key) const {
    // The map's std::less<> compares a string_view directly, without building a std::string for
    // the lookup.
    auto it = values_.find(key);
    // get_if gives null when the entry holds another type, which the getters treat like a missing
    // key. The pointer refers into the map and is good only until that entry changes.
    return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

void PrefsStore::Put(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Variants are equal only when both the alternative and the value match, so replacing an
        // int32_t 5 with an int64_t 5 counts as a change.
        if (it->second == value) return;
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    dirty_ = true;
}

int32_t PrefsStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const int32_t* v = Find<int32_t>(key);
    return v ? *v : defaultValue;
}

int64_t PrefsStore::GetLong(std::string_view key, int64_t defaultValue) const {
    const int64_t* v = Find<int64_t>(key);
    return v ? *v : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    const float* v = Find<float>(key);
    return v ? *v : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* v = Find<std::string>(key);
    return v ? *v : std::string(defaultValue);
}

void PrefsStore::SetInt(std::string_view key, int32_t value) { Put(key, value); }
void PrefsStore::SetLong(std::string_view key, int64_t value) { Put(key, value); }
// The explicit std::string is needed because a string_view does not convert to one implicitly.
void PrefsStore::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

void PrefsStore::SetFloat(std::string_view key, float value) {
    // NaN is also unequal to itself, so Put would see a change on each call.
    if (!std::isfinite(value)) {
        Log::Warning(std::string(LOG_PREFIX) + " Ignoring a non-finite value for \"" + std::string(key) + "\".");
        return;
    }
    Put(key, value);
}

bool PrefsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    // Deleting an absent key leaves the store clean and causes no write.
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void PrefsStore::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

}  // namespace Platform::Prefs
