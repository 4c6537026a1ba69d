// A game list read as an object: the record reader reads objects only, so a list text is
// wrapped as {"configurations":LIST} first (Wrap), then read here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brio/Scripts/HubloGameConfiguration.h"

namespace Brio {

class HubloGamesConfigurationsArrayWrapper {
public:
    std::optional<std::vector<HubloGameConfiguration>> configurations;

    // "{" "\"configurations\"" ":" list "}" with no spaces added.
    static std::string Wrap(std::string_view listText);

    // Elements that are not objects are left out (and reported); wrong member types leave
    // their fields at zero. `configurations` stays none when the member is not an array.
    static HubloGamesConfigurationsArrayWrapper Read(const Platform::Json::Value& object, Platform::Json::Report& report);
    // Parses Wrap(listText); none with `error` set when the result is not JSON.
    static std::optional<HubloGamesConfigurationsArrayWrapper> FromListText(std::string_view listText, Platform::Json::Report& report,
                                                                           std::string& error);
    Platform::Json::Value ToJson() const;
};

}  // namespace Brio
