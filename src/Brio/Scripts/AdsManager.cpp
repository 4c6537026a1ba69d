#include "Brio/Scripts/AdsManager.h"

#include <algorithm>
#include <vector>

#include "Brio/Scripts/AdsBreak.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/AdsSdk.h"
#include "Platform/Packages/AnalyticsService.h"

namespace Brio {

namespace {

using Platform::Engine::Log;
using Platform::Packages::AdsAdInfo;
using Platform::Packages::AdsError;
using Platform::Packages::AdsReward;
using Platform::Packages::AdsSdk;

Platform::Engine::Handle<AdsManager> g_instance;

constexpr int kMaxRetryExponent = 6;  // 64 s between loads at most: no fill never stalls for long

// The hub backend's revenue report; false when there is no hub bridge to send it.
bool SendRevenueTo(HubloDataManager* hub, const AdInfo& info) {
    if (!hub) return false;
    hub->SendAdsRevenue(info);
    return true;
}

}  // namespace

AdInfo AdInfo::From(const AdsAdInfo& info) {
    AdInfo out;
    if (!info.adUnitIdentifier.empty()) out.AdUnitIdentifier = info.adUnitIdentifier;
    out.AdFormat = info.adFormat;
    out.NetworkName = info.networkName;
    out.Revenue = info.revenue;
    out.RevenuePrecision = info.revenuePrecision;
    return out;
}

AdsManager* AdsManager::instance() { return g_instance.Get(); }

void AdsManager::Awake() {
    if (g_instance && g_instance.Get() != this) {
        Platform::Engine::GameObject::Destroy(&gameObject());
        return;
    }
    g_instance = this;
    Platform::Engine::GameObject::DontDestroyOnLoad(&gameObject());
    RegisterInvokable("LoadInterstitial", [this] { LoadInterstitial(); });
    RegisterInvokable("LoadRewardedAd", [this] { LoadRewardedAd(); });
    RegisterInvokable("ShowRewardedAd", [this] { ShowRewardedAd(); });
    RegisterInvokable("ShowInterstitialAds", [this] { ShowInterstitialAds(); });
    RegisterInvokable("HideAdBreak", [this] { HideAdBreak(); });
    RegisterInvokable("ShowInterstitialAdsIfNeeded", [this] { ShowInterstitialAdsIfNeeded(); });
}

void AdsManager::OnDestroy() {
    if (g_instance.Raw() == this) g_instance.Reset();
}

float AdsManager::RetryDelaySeconds(int failures) {
    const int n = std::clamp(failures, 0, kMaxRetryExponent);
    return static_cast<float>(1 << n);
}

// ---- Start ----------------------------------------------------------------------------------

void AdsManager::Initialize(const std::string& interstitialId, const std::string& bannerId, const std::string& rewardedId,
                            InterstitialLogicType logicType) {
    // An empty setting means "no such unit": ShowBannerAd and friends then do nothing.
    auto present = [](const std::string& s) { return s.empty() ? std::optional<std::string>() : std::optional<std::string>(s); };
    adUnitInterstitialId = present(interstitialId);
    adUnitBannerId = present(bannerId);
    adUnitRewardedId = present(rewardedId);
    interstitialLogicType = logicType;
    Log::Info("--> adUnitInterstitialId: " + interstitialId);
    Log::Info("--> adUnitBannerId: " + bannerId);
    Log::Info("--> adUnitRewardedId: " + rewardedId);

    AdsSdk& sdk = AdsSdk::Current();
    Platform::Engine::Handle<AdsManager> self(this);
    sdk.OnSdkInitializedEvent.Add([self] {
        if (AdsManager* m = self.Get()) m->OnSdkInitialized();
    });
    if (std::optional<std::string> userId = HubloDataManager::GetUserID()) {
        Log::Info("--> UserID: " + *userId);
        sdk.SetUserId(*userId);
    }
    sdk.InitializeSdk();
}

void AdsManager::OnSdkInitialized() {
    InitializeBannerAds();
    InitializeInterstitialAds();
    InitializeRewardedAds();
}

void AdsManager::InitializeBannerAds() {
    if (!adUnitBannerId) return;
    AdsSdk& sdk = AdsSdk::Current();
    sdk.CreateBanner(*adUnitBannerId, AdsSdk::BannerPosition::BottomCenter);
    sdk.SetBannerBackgroundColor(*adUnitBannerId, Platform::Engine::Color{0, 0, 0, 0});
    Platform::Engine::Handle<AdsManager> self(this);
    // Of the banner's events only the paid impression matters; the rest are heard and dropped.
    sdk.Banner.OnAdRevenuePaidEvent.Add([self](const std::string&, const AdsAdInfo& info) {
        if (AdsManager* m = self.Get()) m->ReportRevenue(AdInfo::From(info));
    });
}

void AdsManager::InitializeInterstitialAds() {
    AdsSdk::AdEvents& ev = AdsSdk::Current().Interstitial;
    Platform::Engine::Handle<AdsManager> self(this);
    ev.OnAdLoadedEvent.Add([self](const std::string&, const AdsAdInfo&) {
        if (AdsManager* m = self.Get()) m->OnInterstitialLoadedEvent();
    });
    ev.OnAdLoadFailedEvent.Add([self](const std::string&, const AdsError&) {
        if (AdsManager* m = self.Get()) m->OnInterstitialLoadFailedEvent();
    });
    ev.OnAdDisplayFailedEvent.Add([self](const std::string&, const AdsError&, const AdsAdInfo&) {
        if (AdsManager* m = self.Get()) m->OnInterstitialAdFailedToDisplayEvent();
    });
    ev.OnAdHiddenEvent.Add([self](const std::string&, const AdsAdInfo&) {
        if (AdsManager* m = self.Get()) m->OnInterstitialHiddenEvent();
    });
    ev.OnAdRevenuePaidEvent.Add([self](const std::string&, const AdsAdInfo& info) {
        if (AdsManager* m = self.Get()) m->ReportRevenue(AdInfo::From(info));
    });
    LoadInterstitial();
}

void AdsManager::InitializeRewardedAds() {
    AdsSdk::AdEvents& ev = AdsSdk::Current().Rewarded;
    Platform::Engine::Handle<AdsManager> self(this);
    ev.OnAdLoadedEvent.Add([self](const std::string&, const AdsAdInfo& info) {
        if (AdsManager* m = self.Get()) m->OnRewardedAdLoadedEvent(AdInfo::From(info));
    });
    ev.OnAdLoadFailedEvent.Add([self](const std::string&, const AdsError&) {
        if (AdsManager* m = self.Get()) m->OnRewardedAdLoadFailedEvent();
    });
    ev.OnAdDisplayedEvent.Add([self](const std::string&, const AdsAdInfo&) {
        if (AdsManager* m = self.Get()) m->OnRewardedAdDisplayedEvent();
    });
    ev.OnAdClickedEvent.Add([self](const std::string&, const AdsAdInfo&) {
        if (AdsManager* m = self.Get()) m->OnRewardedAdClickedEvent();
    });
    ev.OnAdReceivedRewardEvent.Add([self](const std::string&, const AdsReward&, const AdsAdInfo&) {
        if (AdsManager* m = self.Get()) m->OnRewardedAdReceivedRewardEvent();
    });
    ev.OnAdDisplayFailedEvent.Add([self](const std::string&, const AdsError&, const AdsAdInfo&) {
        if (AdsManager* m = self.Get()) m->OnRewardedAdFailedToDisplayEvent();
    });
    ev.OnAdHiddenEvent.Add([self](const std::string&, const AdsAdInfo&) {
        if (AdsManager* m = self.Get()) m->OnRewardedAdHiddenEvent();
    });
    ev.OnAdRevenuePaidEvent.Add([self](const std::string&, const AdsAdInfo& info) {
        if (AdsManager* m = self.Get()) m->ReportRevenue(AdInfo::From(info));
    });
    LoadRewardedAd();
}

// ---- Banner ---------------------------------------------------------------------------------

void AdsManager::ShowBannerAd() {
    if (adUnitBannerId) AdsSdk::Current().ShowBanner(*adUnitBannerId);
}

void AdsManager::HideBannerAd() {
    if (adUnitBannerId) AdsSdk::Current().HideBanner(*adUnitBannerId);
}

// ---- Interstitials --------------------------------------------------------------------------

void AdsManager::LoadInterstitial() {
    Log::Info("--> LoadInterstitial()");
    if (adUnitInterstitialId) AdsSdk::Current().LoadInterstitial(*adUnitInterstitialId);
}

void AdsManager::OnInterstitialLoadedEvent() {
    Log::Info("--> OnInterstitialLoadedEvent()");
    retryAttempt = 0;
}

void AdsManager::OnInterstitialLoadFailedEvent() {
    Log::Info("--> OnInterstitialLoadFailedEvent()");
    retryAttempt = std::min(retryAttempt + 1, 1 << 20);  // the delay is capped; the count must not wrap
    Invoke("LoadInterstitial", RetryDelaySeconds(retryAttempt));
}

void AdsManager::OnInterstitialAdFailedToDisplayEvent() {
    Log::Info("--> OnInterstitialAdFailedToDisplayEvent()");
    LoadInterstitial();
}

void AdsManager::OnInterstitialHiddenEvent() {
    LoadInterstitial();
    interstitialCloseDateTime = std::chrono::system_clock::now();
}

void AdsManager::ShowInterstitialAdsIfNeeded() { Log::Info("--> ShowInterstitialAdsIfNeeded()"); }

void AdsManager::ShowInterstitialAds() {
    HideAdBreak();
    if (!adUnitInterstitialId) return;
    AdsSdk& sdk = AdsSdk::Current();
    if (!sdk.IsInterstitialReady(*adUnitInterstitialId)) return;
    sdk.ShowInterstitial(*adUnitInterstitialId);
}

void AdsManager::ShowAdBreak() {
    Log::Info("--> ShowAdBreak()");
    ::AdsBreak::Show();
}

void AdsManager::HideAdBreak() {
    Log::Info("--> HideAdBreak()");
    ::AdsBreak::Hide();
}

// ---- Rewarded -------------------------------------------------------------------------------

void AdsManager::LoadRewardedAd() {
    Log::Info("--> LoadRewardedAd()");
    if (adUnitRewardedId) AdsSdk::Current().LoadRewardedAd(*adUnitRewardedId);
}

bool AdsManager::IsRewardedVideoAdReady() const {
    if (!adUnitRewardedId) return false;
    Platform::Engine::World* w = Platform::Engine::World::CurrentOrNull();
    AdsSdk* sdk = w ? w->FindService<AdsSdk>() : nullptr;
    return sdk && sdk->IsRewardedAdReady(*adUnitRewardedId);
}

void AdsManager::ShowRewardedVideoAdAfterDelay(const std::string& data, float time, std::function<void(bool)> completeAction) {
    // A second request while one is under way must not take over the first one's completion:
    // the first caller would never hear, and the second could be paid for the first video.
    if (rewardedShowPending) {
        Log::Warning("--> ShowRewardedVideoAdAfterDelay(): a rewarded video is already under way");
        if (completeAction) completeAction(false);
        return;
    }
    if (!IsRewardedVideoAdReady()) {
        if (completeAction) completeAction(false);
        return;
    }
    customData = data;
    rewardedVideoFinishAction = std::move(completeAction);
    rewardedShowPending = true;
    Invoke("ShowRewardedAd", time);
}

void AdsManager::ShowRewardedAd() {
    if (!adUnitRewardedId) {
        FinishRewarded(false);
        return;
    }
    // Only a reward that arrives for the video about to play counts.
    hasReward = false;
    rewardedOnScreen = true;
    AdsSdk::Current().ShowRewardedAd(*adUnitRewardedId, {}, customData);
}

void AdsManager::OnRewardedAdLoadedEvent(const AdInfo& adInfo) {
    Log::Info("--> OnRewardedAdLoadedEvent()");
    rewardedRetryAttempt = 0;
    loadedRewardedAdInfo = adInfo;
}

void AdsManager::OnRewardedAdLoadFailedEvent() {
    Log::Info("--> OnRewardedAdLoadFailedEvent()");
    loadedRewardedAdInfo.reset();
    rewardedRetryAttempt = std::min(rewardedRetryAttempt + 1, 1 << 20);
    Invoke("LoadRewardedAd", RetryDelaySeconds(rewardedRetryAttempt));
}

void AdsManager::OnRewardedAdDisplayedEvent() { Log::Info("--> OnRewardedAdDisplayedEvent()"); }

void AdsManager::OnRewardedAdClickedEvent() { Log::Info("--> OnRewardedAdClickedEvent()"); }

void AdsManager::OnRewardedAdReceivedRewardEvent() {
    Log::Info("--> OnRewardedAdReceivedRewardEvent()");
    // A reward that comes after the video closed belongs to no video: it is not carried over
    // to pay for the next one.
    if (rewardedOnScreen) hasReward = true;
}

void AdsManager::OnRewardedAdFailedToDisplayEvent() {
    Log::Info("--> OnRewardedAdFailedToDisplayEvent()");
    loadedRewardedAdInfo.reset();
    LoadRewardedAd();
    hasReward = false;
    FinishRewarded(false);
}

void AdsManager::OnRewardedAdHiddenEvent() {
    Log::Info("--> OnRewardedAdHiddenEvent()");
    loadedRewardedAdInfo.reset();
    LoadRewardedAd();
    rewardedVideoCloseDateTime = std::chrono::system_clock::now();
    const bool rewarded = hasReward;
    hasReward = false;
    FinishRewarded(rewarded);
}

void AdsManager::FinishRewarded(bool success) {
    rewardedOnScreen = false;
    rewardedShowPending = false;
    // Taken before the call: the completion may ask for the next video.
    std::function<void(bool)> done = std::move(rewardedVideoFinishAction);
    rewardedVideoFinishAction = nullptr;
    if (done) done(success);
}

// ---- Revenue --------------------------------------------------------------------------------

void AdsManager::ReportRevenue(const AdInfo& adInfo) {
    logAdImpression(adInfo);
    if (!SendRevenueTo(HubloDataManager::instance(), adInfo)) {
        // The hub bridge offers no revenue report yet: say so where QA looks.
        const std::string f = adInfo.AdFormat == "INTER" ? "interstitial" : adInfo.AdFormat == "REWARDED" ? "rewarded" : "banner";
        Platform::Engine::Journal::Record("ad", {{"format", f}, {"stage", "revenue_not_reported"}});
    }
}

void AdsManager::logAdImpression(const AdInfo& adInfo) {
    using Platform::Packages::AnalyticsParameter;
    const std::string unit = adInfo.AdUnitIdentifier.value_or(std::string());
    std::vector<AnalyticsParameter> params{
        {"ad_platform", "AppLovin"},    {"ad_source", adInfo.NetworkName}, {"ad_unit_name", unit},
        {"ad_format", adInfo.AdFormat}, {"value", adInfo.Revenue},         {"currency", "USD"},
    };
    Platform::Packages::AnalyticsService::Current().LogEvent("ad_impression", params);
    if (Platform::Engine::Journal::Enabled()) {
        Platform::Engine::Journal::Record(
            "analytics", {{"name", "ad_impression"},
                          {"params", {{"ad_platform", "AppLovin"}, {"ad_source", adInfo.NetworkName}, {"ad_unit_name", unit},
                                      {"ad_format", adInfo.AdFormat}, {"value", adInfo.Revenue}, {"currency", "USD"}}},
                          {"targets", {"Game"}}});
    }
}

}  // namespace Brio
