// The "ad_setup" document: the advertisement rules and the cross-promotion switches. A member
// the document does not mention keeps its zero value (false, 0, none).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Json/JsonRecord.h"

namespace Brio {

class AdsConfiguration {
public:
    bool isInterstitialLevelStartEnabled = false;
    float interstitialDelayDuration = 0;             // seconds
    double interstitialRevenueDropMultiplier = 0;    // ratio
    std::int32_t interstitialsMinNumberBeforeDropMultiplier = 0;
    std::int32_t interstitialDisablePeriod = 0;      // seconds
    std::int32_t gameOnFirePeriod = 0;               // seconds
    std::int32_t gamePlayDuration = 0;               // seconds, the hub's cycle duration
    bool isRewardedEnabled = false;
    bool onFireAlertEnabled = false;
    std::int32_t onFireAlertSkipCount = 0;
    std::optional<std::string> onFireDefaultAlertType;     // "games" or "tasks"
    std::optional<std::string> onFireAdditionalAlertType;  // "games" or "tasks"
    std::int32_t onFireAdditionalAlertSkipCount = 0;
    std::optional<std::string> allGamesAppStoreURLString;
    std::optional<std::string> allGamesGooglePlayURLString;

    // Reads the fields in declaration order by exact member name; problems go to the report.
    static AdsConfiguration Read(const Platform::Json::Value& object, Platform::Json::Report& report);
    Platform::Json::Value ToJson() const;
};

}  // namespace Brio
