/*
 * Converts one typed parameter to a JSON object and back. The value's key names its type, so the
 * double 2.0 and the integer 2 stay different after a round trip.
 */
#include "Platform/Packages/AnalyticsParameter.h"

#include <cmath>

namespace Platform::Packages {

nlohmann::ordered_json AnalyticsParameter::ToJson() const {
    nlohmann::ordered_json j = {{"name", name_}};
    if (const auto* s = std::get_if<std::string>(&value_)) {
        j["string_value"] = *s;
    } else if (const auto* i = std::get_if<std::int64_t>(&value_)) {
        j["int_value"] = *i;
    } else {
        const double d = std::get<double>(value_);
        // JSON has no NaN or infinity; such a value is stored as null and reads back as 0.
        j["double_value"] = std::isfinite(d) ? nlohmann::ordered_json(d) : nlohmann::ordered_json(nullptr);
    }
    return j;
}

std::optional<AnalyticsParameter> AnalyticsParameter::FromJson(const nlohmann::ordered_json& j) {
    // An object without a text name is rejected before any value is looked at.
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) return std::nullopt;
    std::string name = j["name"].get<std::string>();
    // Keys are tried in the order text, integer, double. A key of the wrong JSON type is passed
    // over, so a later one may still give the value.
    if (j.contains("string_value") && j["string_value"].is_string()) return AnalyticsParameter(std::move(name), j["string_value"].get<std::string>());
    if (j.contains("int_value") && j["int_value"].is_number_integer()) return AnalyticsParameter(std::move(name), j["int_value"].get<std::int64_t>());
    if (j.contains("double_value")) {
        const auto& d = j["double_value"];
        if (d.is_number()) return AnalyticsParameter(std::move(name), d.get<double>());
        if (d.is_null()) return AnalyticsParameter(std::move(name), 0.0);
    }
    return std::nullopt;
}

}  // namespace Platform::Packages
