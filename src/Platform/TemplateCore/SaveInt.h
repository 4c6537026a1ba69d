// A 32-bit integer in the save store (the level number, a currency balance).
#pragma once

#include <cstdint>
#include <limits>

#include "Platform/TemplateCore/SaveObject.h"

namespace Platform::TemplateCore {

class SaveInt final : public SaveObject {
public:
    static constexpr const char* KIND = "int";

    explicit SaveInt(std::string name) : SaveObject(std::move(name)) {}

    int32_t Value = 0;  // 0 for a new player

    const char* Kind() const override { return KIND; }
    nlohmann::json ValueToJson() const override { return Value; }
    bool ValueFromJson(const nlohmann::json& value) override {
        // A float such as 3.0 is refused too, because the JSON library keeps it as a
        // floating-point number, not an integer.
        if (!value.is_number_integer()) return false;
        // Non-negative integers parsed from a file are held as unsigned, so they are compared as
        // uint64_t. Read as int64_t, 18446744073709551615 would turn into -1 and pass the range
        // check. 3000000000 is above 2147483647, so it returns false and Value keeps what it had.
        if (value.is_number_unsigned() ? value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                                       : (value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                                          value.get<int64_t>() > std::numeric_limits<int32_t>::max())) {
            return false;
        }
        Value = value.get<int32_t>();
        return true;
    }
    void Reset() override { Value = 0; }
};

}  // namespace Platform::TemplateCore
