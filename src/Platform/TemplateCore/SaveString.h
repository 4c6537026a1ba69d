// A text in the save store (UTF-8).
#pragma once

#include "Platform/TemplateCore/SaveObject.h"

namespace Platform::TemplateCore {

class SaveString final : public SaveObject {
public:
    static constexpr const char* KIND = "string";

    explicit SaveString(std::string name) : SaveObject(std::move(name)) {}

    std::string Value;  // empty for a new player

    const char* Kind() const override { return KIND; }
    nlohmann::json ValueToJson() const override { return Value; }
    bool ValueFromJson(const nlohmann::json& value) override {
        if (!value.is_string()) return false;
        Value = value.get<std::string>();
        return true;
    }
    void Reset() override { Value.clear(); }
};

}  // namespace Platform::TemplateCore
