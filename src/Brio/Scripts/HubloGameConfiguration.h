// One of the maker's games: how the cross-promotion shows it and opens it. The remote game
// list gives everything but the last play date, which comes from the hub's own list.
#pragma once

#include <optional>
#include <string>

#include "Platform/Json/JsonRecord.h"

namespace Brio {

class HubloGameConfiguration {
public:
    std::optional<std::string> bundle;  // Android package name
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<std::string> scheme;  // carried, not used
    std::optional<std::string> iconURL;
    std::optional<std::string> AppStoreURL;  // carried, not used
    std::optional<std::string> GooglePlayURL;  // opened when the game is not installed
    double lastPlayDate = 0;  // Unix seconds

    static HubloGameConfiguration Read(const Platform::Json::Value& object, Platform::Json::Report& report, std::string path = "");
    Platform::Json::Value ToJson() const;
};

}  // namespace Brio
