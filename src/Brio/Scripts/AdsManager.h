// The game's only contact with the advertisement mediation SDK: banner, interstitials paced
// by the remote rules, rewarded videos, and revenue reports.
#pragma once

#include "Platform/Engine/Component.h"

namespace Brio {

class AdsManager : public Platform::Engine::Component {
public:
    static AdsManager* instance();

    void Awake() override;
    void OnDestroy() override;

    // An interstitial occasion: the pacing rules decide between an ad break and interstitial,
    // the on-fire alert, or nothing. Until the SDK is wired this always decides nothing.
    void ShowInterstitialAdsIfNeeded();

    std::string TypeName() const override { return "Brio::AdsManager"; }
};

}  // namespace Brio
