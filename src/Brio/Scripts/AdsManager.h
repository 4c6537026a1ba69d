// The game's only contact with the advertisement mediation SDK: banner, interstitials paced
// by the remote rules, rewarded videos, and revenue reports.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Platform/Engine/Component.h"

namespace Brio {

// What the game reads of the SDK's description of a loaded or shown advertisement.
struct AdInfo {
    std::optional<std::string> AdUnitIdentifier;
    std::string AdFormat;
    std::string NetworkName;
    double Revenue = 0;  // US dollars
    std::string RevenuePrecision;
};

class AdsManager : public Platform::Engine::Component {
public:
    static AdsManager* instance();

    void Awake() override;
    void OnDestroy() override;

    // An interstitial occasion: the pacing rules decide between an ad break and interstitial,
    // the on-fire alert, or nothing. Until the SDK is wired this always decides nothing.
    void ShowInterstitialAdsIfNeeded();

    // The rewarded advertisement that is loaded and not yet shown, or none (always none until
    // the SDK is wired).
    std::optional<AdInfo> loadedRewardedAdInfo;
    // Custom data handed to the SDK with the next rewarded show.
    std::string customData;

    // Whether a rewarded video can be shown now: never until the SDK is wired.
    bool IsRewardedVideoAdReady() const;
    // Shows a rewarded video `time` seconds later and reports once whether it was watched to
    // its reward. With nothing ready, `completeAction(false)` runs at once.
    void ShowRewardedVideoAdAfterDelay(const std::string& customData, float time, std::function<void(bool)> completeAction);

    std::string TypeName() const override { return "Brio::AdsManager"; }
};

}  // namespace Brio
