// The one reader of the remote configuration: three documents ("ad_setup", "blocking_popup",
// "apps") turned into typed settings. Nothing is cached: every property fetches its
// document's activated text, rewrites the human-readable labels into field names and parses
// it again, so a configuration activated mid-run takes effect at the next read.
//
// A present document that is not JSON (or not of the document's shape) reads like an absent
// one, and a member of the wrong type like a missing one; each broken text is reported once in
// the log, not at every read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brio/Scripts/AdsConfiguration.h"
#include "Brio/Scripts/BlockingConfiguration.h"
#include "Brio/Scripts/HubloGameConfiguration.h"
#include "Platform/Engine/Component.h"

namespace Brio {

class ConfigurationManager : public Platform::Engine::Component {
public:
    static ConfigurationManager* instance();

    void Awake() override;
    void OnDestroy() override;

    // Typed settings of "ad_setup"; the default applies when there is no document.
    bool AdsIsInterstitialLevelStartEnabled() const;               // default false
    float AdsInterstitialDelayDuration() const;                    // seconds, default 0
    double AdsInterstitialRevenueDropMultiplier() const;           // default 0
    std::int32_t AdsInterstitialsMinNumberBeforeDropMultiplier() const;  // default 0
    std::int32_t AdsInterstitialDisablePeriod() const;             // seconds, default 0
    std::int32_t GameOnFirePeriod() const;                         // seconds, default 0
    std::int32_t GamePlayDuration() const;                         // seconds, default 0
    bool IsRewardedEnabled() const;                                // default false
    bool OnFireAlertEnabled() const;                               // default false
    std::int32_t OnFireAlertSkipCount() const;                     // default 0
    std::optional<std::string> OnFireDefaultAlertType() const;     // default "games"
    std::optional<std::string> OnFireAdditionalAlertType() const;  // default "tasks"
    std::int32_t OnFireAdditionalAlertSkipCount() const;           // default 0
    std::optional<std::string> AllGamesAppStoreURLString() const;  // default none
    std::optional<std::string> AllGamesGooglePlayURLString() const;  // default none

    // "blocking_popup"; none when there is no document.
    std::optional<Brio::BlockingConfiguration> BlockingConfiguration() const;
    // "apps" in document order; none when there is no list.
    std::optional<std::vector<HubloGameConfiguration>> HubloGamesConfigurations() const;

    // The label rewriting: ordinal, case-sensitive replacement of every occurrence, each step
    // on the result of the one before.
    static std::string RewriteAdsLabels(std::string text);
    static std::string RewriteBlockingLabels(std::string text);
    static std::string RewriteAppsLabels(std::string text);

    std::string TypeName() const override { return "Brio::ConfigurationManager"; }

private:
    // The documents after rewriting; none when the service holds no value or an empty one.
    std::optional<std::string> AdsConfigurationString() const;
    std::optional<std::string> BlockingConfigurationString() const;
    std::optional<std::string> HubloAppsConfigurationString() const;

    // The "ad_setup" record, or none when there is no usable document (the defaults apply).
    std::optional<AdsConfiguration> ReadAdsConfiguration() const;
};

}  // namespace Brio
