// The "blocking_popup" document: a pop-up the maker can switch on to block the game.
#pragma once

#include <optional>
#include <string>

#include "Platform/Json/JsonRecord.h"

namespace Brio {

class BlockingConfiguration {
public:
    bool isEnabled = false;
    std::optional<std::string> title;
    std::optional<std::string> description;

    static BlockingConfiguration Read(const Platform::Json::Value& object, Platform::Json::Report& report);
    Platform::Json::Value ToJson() const;
};

}  // namespace Brio
