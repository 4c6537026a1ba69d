// The game's only contact with the advertisement mediation SDK: banner, interstitials paced
// by the remote rules, rewarded videos, and revenue reports.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Brio/Scripts/InterstitialLogicType.h"
#include "Brio/Scripts/InterstitialPacing.h"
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
    // Local date and time (the close times of advertisements are kept in the player's clock).
    using DateTime = InterstitialPacing::DateTime;

    // Scaled seconds between the ad-break overlay and the interstitial: long enough to read
    // "an advertisement is coming" so that no interstitial starts under a finger by surprise.
    static constexpr float AD_BREAK_SECONDS = 3.0f;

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

    // An interstitial occasion: the pacing rules decide between an ad break followed by an
    // interstitial, the on-fire alert, or nothing. Each occasion is journalled as
    // `interstitial_occasion` with the rule that decided it.
    void ShowInterstitialAdsIfNeeded();
    // Whether an interstitial may start now (loaded, switched on, the gap since the last close
    // kept, no pause).
    bool CanShowInterstitialAds();
    // The alert rule; reading it advances the stored alert counters.
    bool IsNeedToShowOnFireAlert();
    // Shows the on-fire alert once enough interstitials ran in this session.
    void ShowOnFireGame();
    // Cancels the pending scheduled occasion and, for a delay other than 0, schedules the next
    // one `interstitialDelay` + 1 seconds from now.
    void ShowInterstitialAdsWithDelay(float interstitialDelay);
    // The pause and resume notification: a resume in the scheduled mode is an occasion.
    void OnApplicationPause(bool paused) override;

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
    // Why an occasion decided what it did; the journal's "reason".
    enum class Rule { Allowed, NotReady, Disabled, Gap, RewardedGap, Paused, Pending, AlertRule, BelowMin, NoAlertCanvas, AlertNotShown };
    static const char* RuleName(Rule rule);

    void Occasion(const char* source);
    Rule Permission();
    Rule ShowOnFireGameRule();
    // Forgets the pause: the pause key, the stored count and the revenue maximum.
    void ClearPause();
    void OnInterstitialAdRevenuePaidEvent(const AdInfo& adInfo);
    void SetNextGameOnFire();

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
    std::int64_t occasionsSeen = 0;  // interstitial occasions of this run, for the journal
};

}  // namespace Brio
