// The parameters of an analytics event: text keys in the order they were added, each with a
// value of one of the types callers use (none, boolean, 32- and 64-bit integers, float, double,
// text) or any other JSON value.
//
// A map is shared, not copied: copies of an EventParameters refer to the same entries, as the
// callers' map and the copy that LogEvent hands to the parent-app stream must (that copy is
// written out only when the app-instance id arrives, and sees the map as it is then). Clone()
// makes an independent map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Brio {

// A value of a type the analytics-events service does not take (a list, an object, ...).
struct EventJson {
    nlohmann::ordered_json value;
    bool operator==(const EventJson&) const = default;
};

using EventValue = std::variant<std::nullptr_t, bool, std::int32_t, std::int64_t, float, double, std::string, EventJson>;

class EventParameters {
public:
    using Entry = std::pair<std::string, EventValue>;

    EventParameters();
    EventParameters(std::initializer_list<Entry> entries);

    // Sets `key`: a new key goes last, an existing one keeps its place and takes the new value.
    void Add(std::string key, EventValue value);
    bool Remove(std::string_view key);
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // The value of `key`, or null.
    const EventValue* Find(std::string_view key) const;

    std::size_t Size() const { return entries_->size(); }
    bool Empty() const { return entries_->empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_->begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_->end(); }

    EventParameters Clone() const;
    bool SharesWith(const EventParameters& other) const { return entries_ == other.entries_; }

    // One member per entry in order: text as a string, integers and doubles (and floats, as
    // their shortest decimal) as numbers, booleans as true or false, none as null.
    nlohmann::ordered_json ToJson() const;
    static nlohmann::ordered_json ToJson(const EventValue& value);

private:
    std::shared_ptr<std::vector<Entry>> entries_;
};

}  // namespace Brio
