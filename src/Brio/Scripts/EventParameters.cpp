/*
 * Keeps an event's parameters as a list in insertion order, held through a shared pointer so that
 * copies of the object edit one list. Lookup, replacement and removal walk that list comparing
 * keys. Add overwrites a key it finds, so a key occurs at most once, and ToJson can write the list
 * out as one ordered object.
 */
#include "Brio/Scripts/EventParameters.h"

#include "Platform/Json/JsonRecord.h"

namespace Brio {

EventParameters::EventParameters() : entries_(std::make_shared<std::vector<Entry>>()) {}

EventParameters::EventParameters(std::initializer_list<Entry> entries) : EventParameters() {
    // Going through Add settles repeated keys: a=1, b=2, a=3 ends as a=3, b=2.
    for (const Entry& e : entries) Add(e.first, e.second);
}

void EventParameters::Add(std::string key, EventValue value) {
    for (auto& [k, v] : *entries_) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    entries_->emplace_back(std::move(key), std::move(value));
}

bool EventParameters::Remove(std::string_view key) {
    const auto before = entries_->size();
    std::erase_if(*entries_, [&](const Entry& e) { return e.first == key; });
    return entries_->size() != before;
}

const EventValue* EventParameters::Find(std::string_view key) const {
    for (const auto& [k, v] : *entries_) {
        // Points into the shared list, so an Add or Remove through any copy can invalidate it.
        if (k == key) return &v;
    }
    return nullptr;
}

EventParameters EventParameters::Clone() const {
    EventParameters copy;
    *copy.entries_ = *entries_;
    return copy;
}

nlohmann::ordered_json EventParameters::ToJson(const EventValue& value) {
    struct Visitor {
        nlohmann::ordered_json operator()(std::nullptr_t) const { return nullptr; }
        nlohmann::ordered_json operator()(bool v) const { return v; }
        nlohmann::ordered_json operator()(std::int32_t v) const { return v; }
        nlohmann::ordered_json operator()(std::int64_t v) const { return v; }
        nlohmann::ordered_json operator()(float v) const { return Platform::Json::FloatValue(v); }
        nlohmann::ordered_json operator()(double v) const { return v; }
        nlohmann::ordered_json operator()(const std::string& v) const { return v; }
        nlohmann::ordered_json operator()(const EventJson& v) const { return v.value; }
    };
    return std::visit(Visitor{}, value);
}

nlohmann::ordered_json EventParameters::ToJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, value] : *entries_) out[key] = ToJson(value);
    return out;
}

}  // namespace Brio
