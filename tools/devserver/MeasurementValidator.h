// Checks a measurement-protocol payload for app streams against the collector's rules, and
// says what is wrong in the form of the debug endpoint:
//   {"fieldPath": "events[0].params.x", "description": "...", "validationCode": "NAME_INVALID"}
// Limits: body under 130 kB; at most 25 events, 25 parameters per event and 25 user
// properties; event and parameter names of at most 40 characters (user properties 24), a
// letter first, then letters, digits and underscores; no "firebase_", "google_" or "ga_"
// prefix, no reserved event name and no reserved parameter name ("engagement_time_msec",
// "session_id", "session_number", "gclid", "dclid"); text values of at most 100 characters (user properties
// 36); "app_instance_id" of 32 hexadecimal digits; "user_id" of at most 256 characters.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Devserver {

struct ValidationMessage {
    std::string fieldPath;
    std::string description;
    std::string validationCode;
};

class MeasurementValidator {
public:
    static constexpr std::size_t kMaxBodyBytes = 130 * 1000;
    static constexpr std::size_t kMaxEvents = 25;
    static constexpr std::size_t kMaxParams = 25;
    static constexpr std::size_t kMaxUserProperties = 25;
    static constexpr std::size_t kMaxNameLength = 40;
    static constexpr std::size_t kMaxUserPropertyNameLength = 24;
    static constexpr std::size_t kMaxTextLength = 100;
    static constexpr std::size_t kMaxUserPropertyTextLength = 36;
    static constexpr std::size_t kMaxUserIdLength = 256;

    // Every problem of `body`, in document order; empty for a valid payload.
    static std::vector<ValidationMessage> Validate(std::string_view body);

    static bool IsReservedEventName(std::string_view name);
    static bool IsReservedParamName(std::string_view name);
    static nlohmann::ordered_json ToJson(const std::vector<ValidationMessage>& messages);
};

}  // namespace Devserver
