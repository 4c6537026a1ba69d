// One typed parameter of an analytics event: a name with a text, a 64-bit integer or a double.
#pragma once

#include <concepts>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

namespace Platform::Packages {

class AnalyticsParameter {
public:
    using Value = std::variant<std::string, std::int64_t, double>;

    AnalyticsParameter(std::string name, std::string value) : name_(std::move(name)), value_(std::move(value)) {}
    AnalyticsParameter(std::string name, const char* value) : name_(std::move(name)), value_(std::string(value)) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    AnalyticsParameter(std::string name, I value) : name_(std::move(name)), value_(static_cast<std::int64_t>(value)) {}
    template <std::floating_point F>
    AnalyticsParameter(std::string name, F value) : name_(std::move(name)), value_(static_cast<double>(value)) {}
    // The service has no boolean type; callers convert (1 or 0) themselves.
    AnalyticsParameter(std::string name, bool value) = delete;

    const std::string& Name() const { return name_; }
    const Value& GetValue() const { return value_; }
    bool IsText() const { return std::holds_alternative<std::string>(value_); }
    bool IsInteger() const { return std::holds_alternative<std::int64_t>(value_); }
    bool IsDouble() const { return std::holds_alternative<double>(value_); }

    // {"name": "...", "string_value" | "int_value" | "double_value": ...}: the type survives.
    nlohmann::ordered_json ToJson() const;
    // Empty for anything but that form (or a double that JSON cannot hold).
    static std::optional<AnalyticsParameter> FromJson(const nlohmann::ordered_json& j);

    bool operator==(const AnalyticsParameter&) const = default;

private:
    std::string name_;
    Value value_;
};

}  // namespace Platform::Packages
