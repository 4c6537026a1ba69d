/*
 * Takes a raw request body through a size check, a JSON parse and a series of field checks, noting
 * each problem as a path, a text and a code. Validate drives the work and gathers the findings in
 * one Checker made for that call, so no state outlives it. A body that is too large or not a JSON
 * object, and events that are missing or not an array, end the run early; other problems are noted
 * and checking goes on, so one answer can report several. Findings follow the order of the checks,
 * not the order of the keys in the body.
 */
#include "devserver/MeasurementValidator.h"

#include <algorithm>
#include <cctype>

namespace Devserver {

namespace {

using Json = nlohmann::ordered_json;

// Matched whole and case-sensitively: "error" is refused, "error_2" is not.
constexpr std::string_view kReservedEvents[] = {
    "ad_activeview", "ad_click", "ad_exposure", "ad_impression", "ad_query", "ad_reward", "adunit_exposure", "app_background",
    "app_clear_data", "app_exception", "app_remove", "app_store_refund", "app_store_subscription_cancel",
    "app_store_subscription_convert", "app_store_subscription_renew", "app_update", "app_upgrade", "dynamic_link_app_open",
    "dynamic_link_app_update", "dynamic_link_first_open", "error", "first_open", "first_visit", "in_app_purchase",
    "notification_dismiss", "notification_foreground", "notification_open", "notification_receive", "os_update",
    "session_start", "session_start_with_rollout", "user_engagement"};
constexpr std::string_view kReservedPrefixes[] = {"firebase_", "google_", "ga_"};
// Parameters the collector fills itself (session and engagement figures, ad click ids).
constexpr std::string_view kReservedParams[] = {"engagement_time_msec", "session_id", "session_number", "gclid", "dclid"};
// The longest entry, "first_open_after_install", has 24 characters, exactly the limit for user
// property names, so it passes the length rule and is caught by this lookup.
constexpr std::string_view kReservedUserProperties[] = {"first_open_time", "first_visit_time", "last_deep_link_referrer", "user_id", "first_open_after_install"};

// Holds the findings for one payload. The methods append to `messages` and report no overall
// verdict; an empty list at the end is what marks a valid payload.
class Checker {
public:
    std::vector<ValidationMessage> messages;

    void Add(std::string path, std::string description, const char* code) { messages.push_back({std::move(path), std::move(description), code}); }

    // Name rules shared by events, parameters and user properties. True when the name is usable.
    bool Name(const std::string& path, const std::string& what, const std::string& name, std::size_t maxLength) {
        if (name.empty()) {
            Add(path, what + " name must not be empty.", "NAME_INVALID");
            return false;
        }
        // size() counts bytes, which equal characters for the plain ASCII names that can pass the
        // next rule. A name of 14 three-byte characters has 42 bytes, so with a limit of 40 it is
        // reported here as too long and not for its characters.
        if (name.size() > maxLength) {
            Add(path, what + " name '" + Clip(name) + "' exceeds the maximum length of " + std::to_string(maxLength) + " characters.", "NAME_INVALID");
            return false;
        }
        // The casts are needed because the ctype functions are undefined for negative values, and
        // the bytes of non-ASCII text are negative where char is signed.
        const bool letterFirst = std::isalpha(static_cast<unsigned char>(name[0])) != 0;
        const bool wordChars = std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
        if (!letterFirst || !wordChars) {
            Add(path, what + " name '" + Clip(name) + "' must start with a letter and hold only letters, digits and underscores.", "NAME_INVALID");
            return false;
        }
        // The name is known to be within maxLength here, so the message can quote it without Clip.
        // Returning at the first match keeps it to one message per name.
        for (std::string_view prefix : kReservedPrefixes) {
            if (name.starts_with(prefix)) {
                Add(path, what + " name '" + name + "' uses the reserved prefix '" + std::string(prefix) + "'.", "NAME_RESERVED");
                return false;
            }
        }
        return true;
    }

    void Params(const std::string& path, const Json& params) {
        if (!params.is_object()) {
            Add(path, "params must be an object.", "VALUE_INVALID");
            return;
        }
        // Exceeding the count does not stop the loop below: 30 parameters give this one message
        // plus those for the individual entries that are wrong.
        if (params.size() > kMaxParams()) {
            Add(path, "An event may hold at most " + std::to_string(kMaxParams()) + " parameters; it holds " + std::to_string(params.size()) + ".",
                "EXCEEDED_MAX_ENTITIES");
        }
        for (const auto& [key, value] : params.items()) {
            const std::string p = path + "." + key;
            // A name that fails gets no value check, so a parameter yields at most one message.
            if (!Name(p, "Parameter", key, MeasurementValidator::kMaxNameLength)) continue;
            if (MeasurementValidator::IsReservedParamName(key)) {
                Add(p, "Parameter name '" + key + "' is reserved.", "NAME_RESERVED");
                continue;
            }
            // The entries of the list are not examined. An "items" that is not an array falls
            // through to the ordinary rules, so a string is measured and an object is refused.
            if (key == "items" && value.is_array()) continue;  // the e-commerce item list
            if (value.is_string()) {
                const auto length = CodePoints(value.get_ref<const std::string&>());
                if (length > MeasurementValidator::kMaxTextLength) {
                    Add(p, "Value of parameter '" + key + "' exceeds the maximum length of " + std::to_string(MeasurementValidator::kMaxTextLength) +
                               " characters.", "VALUE_OUT_OF_BOUNDS");
                }
            } else if (!value.is_number() && !value.is_boolean()) {
                // Null, objects and arrays end up here. Booleans pass, unlike in UserProperties.
                Add(p, "Value of parameter '" + key + "' must be a string or a number.", "VALUE_INVALID");
            }
        }
    }

    void UserProperties(const Json& properties) {
        if (!properties.is_object()) {
            Add("user_properties", "user_properties must be an object.", "VALUE_INVALID");
            return;
        }
        if (properties.size() > MeasurementValidator::kMaxUserProperties) {
            Add("user_properties", "At most " + std::to_string(MeasurementValidator::kMaxUserProperties) + " user properties are allowed.", "EXCEEDED_MAX_ENTITIES");
        }
        for (const auto& [key, value] : properties.items()) {
            const std::string p = "user_properties." + key;
            if (!Name(p, "User property", key, MeasurementValidator::kMaxUserPropertyNameLength)) continue;
            if (std::find(std::begin(kReservedUserProperties), std::end(kReservedUserProperties), key) != std::end(kReservedUserProperties)) {
                Add(p, "User property name '" + key + "' is reserved.", "NAME_RESERVED");
                continue;
            }
            // A null pointer stands for the wrong shape, such as a bare "gold" in place of
            // {"value": "gold"}. contains() has to come first, because operator[] on a const JSON
            // object requires the key to exist.
            const Json* v = value.is_object() && value.contains("value") ? &value["value"] : nullptr;
            if (!v) {
                Add(p, "User property '" + key + "' must be an object with a value.", "VALUE_INVALID");
            } else if (v->is_string() && CodePoints(v->get_ref<const std::string&>()) > MeasurementValidator::kMaxUserPropertyTextLength) {
                Add(p + ".value", "Value of user property '" + key + "' exceeds the maximum length of 36 characters.", "VALUE_OUT_OF_BOUNDS");
            } else if (!v->is_string() && !v->is_number()) {
                // The wrapper was right but its content is not: {"value": true} and {"value":
                // null} are both reported here, under the ".value" path.
                Add(p + ".value", "Value of user property '" + key + "' must be a string or a number.", "VALUE_INVALID");
            }
        }
    }

    // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), which gives one
    // per code point. "aé" is the three bytes 61 C3 A9; A9 is skipped, so the result is 2. Text
    // limits therefore treat accented letters like plain ones.
    static std::size_t CodePoints(const std::string& s) {
        return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    }
    // Keeps messages short when the payload holds a huge name: at most 60 bytes of it plus three
    // dots.
    static std::string Clip(const std::string& s) { return s.size() > 60 ? s.substr(0, 60) + "..." : s; }
    static constexpr std::size_t kMaxParams() { return MeasurementValidator::kMaxParams; }
};

// Accepts upper and lower case digits alike; dashes fail, so a UUID in its usual 36-character form
// is refused.
bool IsHex32(const std::string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

bool MeasurementValidator::IsReservedParamName(std::string_view name) {
    return std::find(std::begin(kReservedParams), std::end(kReservedParams), name) != std::end(kReservedParams);
}

bool MeasurementValidator::IsReservedEventName(std::string_view name) {
    return std::find(std::begin(kReservedEvents), std::end(kReservedEvents), name) != std::end(kReservedEvents);
}

std::vector<ValidationMessage> MeasurementValidator::Validate(std::string_view body) {
    Checker c;
    // The limit itself is already too large: 129999 bytes pass, 130000 do not. Checking before the
    // parse spares the work of reading an oversized body.
    if (body.size() >= kMaxBodyBytes) {
        c.Add("", "The request body must be smaller than 130 kB; it has " + std::to_string(body.size()) + " bytes.", "VALUE_OUT_OF_BOUNDS");
        return c.messages;
    }
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test turns into a finding.
    const Json doc = Json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        c.Add("", "Unable to parse the request body as a JSON object.", "VALUE_INVALID");
        return c.messages;
    }

    if (!doc.contains("app_instance_id")) {
        c.Add("app_instance_id", "app_instance_id is required for app streams.", "VALUE_REQUIRED");
    } else if (!doc["app_instance_id"].is_string() || !IsHex32(doc["app_instance_id"].get<std::string>())) {
        c.Add("app_instance_id", "app_instance_id must be 32 hexadecimal digits.", "VALUE_INVALID");
    }
    if (doc.contains("user_id")) {
        const Json& u = doc["user_id"];
        if (!u.is_string()) {
            c.Add("user_id", "user_id must be a string.", "VALUE_INVALID");
        } else if (Checker::CodePoints(u.get<std::string>()) > kMaxUserIdLength) {
            c.Add("user_id", "user_id exceeds the maximum length of 256 characters.", "VALUE_OUT_OF_BOUNDS");
        }
    }
    if (doc.contains("user_properties")) c.UserProperties(doc["user_properties"]);
    // An optional field. 1.5 and the string "1" are refused, and so is 1e3, which the parser
    // stores as a floating-point number.
    if (doc.contains("timestamp_micros") && !doc["timestamp_micros"].is_number_integer()) {
        c.Add("timestamp_micros", "timestamp_micros must be an integer.", "VALUE_INVALID");
    }

    if (!doc.contains("events")) {
        c.Add("events", "events is required.", "VALUE_REQUIRED");
        return c.messages;
    }
    const Json& events = doc["events"];
    if (!events.is_array()) {
        c.Add("events", "events must be an array.", "VALUE_INVALID");
        return c.messages;
    }
    if (events.empty()) c.Add("events", "A request must hold at least one event.", "VALUE_REQUIRED");
    // Like the parameter count, this adds a message without ending the run, and events past the
    // 25th are checked too.
    if (events.size() > kMaxEvents) {
        c.Add("events", "A request may hold at most 25 events; it holds " + std::to_string(events.size()) + ".", "EXCEEDED_MAX_ENTITIES");
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::string path = "events[" + std::to_string(i) + "]";
        const Json& e = events[i];
        if (!e.is_object()) {
            c.Add(path, "An event must be an object.", "VALUE_INVALID");
            continue;
        }
        if (!e.contains("name") || !e["name"].is_string()) {
            c.Add(path + ".name", "An event needs a name.", "VALUE_REQUIRED");
        } else {
            const std::string name = e["name"].get<std::string>();
            // The order avoids double reports: the reserved list is consulted only for a name that
            // passed the general rules.
            if (c.Name(path + ".name", "Event", name, kMaxNameLength) && IsReservedEventName(name)) {
                c.Add(path + ".name", "Event name '" + name + "' is reserved.", "NAME_RESERVED");
            }
        }
        // Done even when the name was missing or bad, so the sender learns of parameter problems
        // in the same answer.
        if (e.contains("params")) c.Params(path + ".params", e["params"]);
    }
    return c.messages;
}

nlohmann::ordered_json MeasurementValidator::ToJson(const std::vector<ValidationMessage>& messages) {
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    Json list = Json::array();
    for (const auto& m : messages) list.push_back({{"fieldPath", m.fieldPath}, {"description", m.description}, {"validationCode", m.validationCode}});
    return list;
}

}  // namespace Devserver
