// The game's only contact with the advertisement mediation SDK: banner, interstitials paced
// by the remote rules, rewarded videos, and revenue reports.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Brio/Scripts/InterstitialLogicType.h"
#include "Platform/Engine/Component.h"

namespace Platform::Packages {
struct AdsAdInfo;
}

namespace Brio {

// What the game reads of the SDK's description of a loaded or shown advertisement.
struct AdInfo {
    std::optional<std::string> AdUnitIdentifier;
    std::string AdFormat;
    std::string NetworkName;
    double Revenue = 0;  // US dollars
    std::string RevenuePrecision;

    static AdInfo From(const Platform::Packages::AdsAdInfo& info);
};

class AdsManager : public Platform::Engine::Component {
public:
    using DateTime = std::chrono::system_clock::time_point;

    static AdsManager* instance();

    // The rewarded advertisement that is loaded and not yet shown, or none.
    std::optional<AdInfo> loadedRewardedAdInfo;
    std::optional<std::string> adUnitInterstitialId;
    std::optional<std::string> adUnitBannerId;
    std::optional<std::string> adUnitRewardedId;
    InterstitialLogicType interstitialLogicType = InterstitialLogicType::OnLevelStart;
    std::int32_t retryAttempt = 0;
    std::int32_t rewardedRetryAttempt = 0;
    DateTime interstitialCloseDateTime = DateTime::min();
    // Custom data handed to the SDK with the next rewarded show.
    std::string customData;
    std::function<void(bool)> rewardedVideoFinishAction;
    bool hasReward = false;
    DateTime rewardedVideoCloseDateTime = DateTime::min();
    double maxRevenueInterstitial = 0;
    bool isGamePaused = true;
    std::int32_t sessionInterstitialsShownCount = 0;

    void Awake() override;
    void OnDestroy() override;

    void Initialize(const std::string& interstitialId, const std::string& bannerId, const std::string& rewardedId,
                    InterstitialLogicType logicType);

    void ShowBannerAd();
    void HideBannerAd();

    // An interstitial occasion: the pacing rules decide between an ad break and interstitial,
    // the on-fire alert, or nothing. Until those rules are in, it always decides nothing.
    void ShowInterstitialAdsIfNeeded();

    // Whether the SDK holds a rewarded video ready to show.
    bool IsRewardedVideoAdReady() const;
    // Shows a rewarded video `time` seconds later and reports once whether it was watched to
    // its reward. With nothing ready, or while another rewarded show is under way,
    // `completeAction(false)` runs at once and the earlier show keeps its own completion.
    void ShowRewardedVideoAdAfterDelay(const std::string& customData, float time, std::function<void(bool)> completeAction);

    void InitializeBannerAds();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();

    // Seconds before the next load after `failures` failed loads in a row.
    static float RetryDelaySeconds(int failures);
    // Whether a rewarded show was asked for and has not closed or failed yet.
    bool IsRewardedShowPending() const { return rewardedShowPending; }

    std::string TypeName() const override { return "Brio::AdsManager"; }

private:
    void LoadInterstitial();
    void LoadRewardedAd();
    void ShowRewardedAd();
    void ShowInterstitialAds();
    void ShowAdBreak();
    void HideAdBreak();
    void logAdImpression(const AdInfo& adInfo);
    void ReportRevenue(const AdInfo& adInfo);

    void OnSdkInitialized();
    void OnInterstitialLoadedEvent();
    void OnInterstitialLoadFailedEvent();
    void OnInterstitialAdFailedToDisplayEvent();
    void OnInterstitialHiddenEvent();
    void OnRewardedAdLoadedEvent(const AdInfo& adInfo);
    void OnRewardedAdLoadFailedEvent();
    void OnRewardedAdDisplayedEvent();
    void OnRewardedAdClickedEvent();
    void OnRewardedAdReceivedRewardEvent();
    void OnRewardedAdFailedToDisplayEvent();
    void OnRewardedAdHiddenEvent();
    void FinishRewarded(bool success);

    bool rewardedShowPending = false;  // from the request until hidden or display failed
    bool rewardedOnScreen = false;     // from the SDK show until hidden or display failed
    bool sdkSubscribed = false;
};

}  // namespace Brio
