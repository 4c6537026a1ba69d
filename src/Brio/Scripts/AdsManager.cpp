/*
 * Loads, paces and shows the banner, interstitial and rewarded ads and reports what they earn.
 * Awake claims the single instance and registers the names that delayed calls use; Initialize then
 * stores the unit ids and starts the SDK, whose initialised event subscribes the handlers and
 * requests the first ads. Interstitial requests pass through Occasion, which picks an alert, a
 * break followed by an ad, or nothing. Paid interstitials feed back into that choice by starting
 * on-fire periods that pause them. Rewarded videos run one at a time, and FinishRewarded answers
 * the waiting caller.
 */
#include "Brio/Scripts/AdsManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "Brio/Scripts/AdsBreak.h"
#include "Brio/Scripts/ConfigurationManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Brio/Scripts/OnFireAlert.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/SingleInstance.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/AdsSdk.h"
#include "Platform/Packages/AnalyticsService.h"

namespace Brio {

namespace {

using Platform::Engine::Journal;
using Platform::Engine::Log;
using Platform::Packages::AdsAdInfo;
using Platform::Packages::AdsError;
using Platform::Packages::AdsReward;
using Platform::Packages::AdsSdk;


constexpr int kMaxRetryExponent = 6;  // 64 s between loads at most: no fill never stalls for long

// The hub backend's revenue report; without a hub bridge to send it, the journal says so.
void SendRevenue(const AdInfo& info) {
    if (HubloDataManager* hub = HubloDataManager::instance()) {
        hub->SendAdsRevenue(info);
        return;
    }
    // "INTER" and "REWARDED" are matched exactly; any other format, an empty one included, is
    // journaled as banner.
    const std::string f = info.AdFormat == "INTER" ? "interstitial" : info.AdFormat == "REWARDED" ? "rewarded" : "banner";
    Journal::Record("ad", {{"format", f}, {"stage", "revenue_not_reported"}});
}

// Shortest text that reads back as the same number ("30", "2.5", "0.012").
template <class T>
std::string DecimalText(T value) {
    // Handled first because std::to_chars would spell these values "nan" and "inf".
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // The shortest form of a float or double is far below 64 characters, so the fallback to
    // std::to_string is only a guard.
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(value);
}

// The minimum gap and scheduled delay in seconds. A remote value below 0 or not a number would
// let the scheduled mode chain interstitials back to back: it reads as 0.
float DelaySetting() {
    // Without a configuration manager the delay is 0 and no warning is logged. A stored 30 is
    // returned as 30; -5 or infinity becomes 0, which ShowInterstitialAdsWithDelay takes as
    // "schedule nothing".
    ConfigurationManager* config = ConfigurationManager::instance();
    const float delay = config ? config->AdsInterstitialDelayDuration() : 0.0f;
    if (std::isfinite(delay) && delay >= 0) return delay;
    Log::Warning("--> AdsInterstitialDelayDuration is not a usable number of seconds; read as 0");
    return 0.0f;
}

}  // namespace

AdInfo AdInfo::From(const AdsAdInfo& info) {
    AdInfo out;
    // An empty identifier is not copied, so the field keeps its initial value and logAdImpression
    // can tell that there is none.
    if (!info.adUnitIdentifier.empty()) out.AdUnitIdentifier = info.adUnitIdentifier;
    out.AdFormat = info.adFormat;
    out.NetworkName = info.networkName;
    out.Revenue = info.revenue;
    out.RevenuePrecision = info.revenuePrecision;
    return out;
}

AdsManager* AdsManager::instance() { return Platform::Engine::SingleInstance<AdsManager>::Get(); }

void AdsManager::Awake() {
    // An instance that loses the claim stops here: it registers no delayed calls and is not kept
    // across scene loads.
    if (!Platform::Engine::SingleInstance<AdsManager>::Claim(this)) return;
    Platform::Engine::GameObject::DontDestroyOnLoad(&gameObject());
    // These names must match the strings given to Invoke, IsInvoking and CancelInvoke elsewhere in
    // the class; the compiler does not check them.
    RegisterInvokable("LoadInterstitial", [this] { LoadInterstitial(); });
    RegisterInvokable("LoadRewardedAd", [this] { LoadRewardedAd(); });
    RegisterInvokable("ShowRewardedAd", [this] { ShowRewardedAd(); });
    RegisterInvokable("ShowInterstitialAds", [this] { ShowInterstitialAds(); });
    RegisterInvokable("HideAdBreak", [this] { HideAdBreak(); });
    // Runs Occasion directly instead of the method of that name, so the journal shows "scheduled"
    // and not "screen" as the source.
    RegisterInvokable("ShowInterstitialAdsIfNeeded", [this] { Occasion("scheduled"); });
}

void AdsManager::OnDestroy() {
    Platform::Engine::SingleInstance<AdsManager>::Release(this);
}

// The wait doubles with each failure in a row: 1 gives 2 s, 3 gives 8 s, 6 or more gives 64 s.
// Clamping before the shift also turns a negative count into 0, which gives 1 s.
float AdsManager::RetryDelaySeconds(int failures) {
    const int n = std::clamp(failures, 0, kMaxRetryExponent);
    return static_cast<float>(1 << n);
}

// ---- Start ----------------------------------------------------------------------------------

void AdsManager::Initialize(const std::string& interstitialId, const std::string& bannerId, const std::string& rewardedId,
                            InterstitialLogicType logicType) {
    // An empty setting means "no such unit": ShowBannerAd and friends then do nothing.
    auto present = [](const std::string& s) { return s.empty() ? std::optional<std::string>() : std::optional<std::string>(s); };
    // The ids and the mode are stored before the SDK starts, because the handlers that its
    // initialised event leads to read them.
    adUnitInterstitialId = present(interstitialId);
    adUnitBannerId = present(bannerId);
    adUnitRewardedId = present(rewardedId);
    interstitialLogicType = logicType;
    Log::Info("--> adUnitInterstitialId: " + interstitialId);
    Log::Info("--> adUnitBannerId: " + bannerId);
    Log::Info("--> adUnitRewardedId: " + rewardedId);

    AdsSdk& sdk = AdsSdk::Current();
    // The SDK's events hold a handle instead of a bare pointer, and each callback tests it, so an
    // event that arrives after this component is gone does nothing. The other subscriptions follow
    // the same pattern.
    Platform::Engine::Handle<AdsManager> self(this);
    sdk.OnSdkInitializedEvent.Add([self] {
        if (AdsManager* m = self.Get()) m->OnSdkInitialized();
    });
    if (std::optional<std::string> userId = HubloDataManager::GetUserID()) {
        Log::Info("--> UserID: " + *userId);
        sdk.SetUserId(*userId);
    }
    // Comes last, so the listener and the user id are in place before initialisation can finish.
    sdk.InitializeSdk();
}

// Each helper adds listeners and removes none, so this has to run once per manager; a second run
// would, for example, report every banner payment twice.
void AdsManager::OnSdkInitialized() {
    InitializeBannerAds();
    InitializeInterstitialAds();
    InitializeRewardedAds();
}

void AdsManager::InitializeBannerAds() {
    // Without a banner unit there is neither a banner nor a revenue listener.
    if (!adUnitBannerId) return;
    AdsSdk& sdk = AdsSdk::Current();
    sdk.CreateBanner(*adUnitBannerId, AdsSdk::BannerPosition::BottomCenter);
    // Alpha 0 makes the strip behind the banner transparent.
    sdk.SetBannerBackgroundColor(*adUnitBannerId, Platform::Engine::Color{0, 0, 0, 0});
    Platform::Engine::Handle<AdsManager> self(this);
    // Of the banner's events only the paid impression matters; the rest are heard and dropped.
    sdk.Banner.OnAdRevenuePaidEvent.Add([self](const std::string&, const AdsAdInfo& info) {
        if (AdsManager* m = self.Get()) m->ReportRevenue(AdInfo::From(info));
    });
}

// The listeners are added before the first load at the end, so its result is heard. They are added
// even without an interstitial unit, in which case LoadInterstitial requests nothing.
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
        if (AdsManager* m = self.Get()) m->OnInterstitialAdRevenuePaidEvent(AdInfo::From(info));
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
        // Rewarded revenue is only reported; it does not touch the interstitial high mark or start
        // an on-fire period.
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
    // Every interstitial request goes through here: the first load, the delayed retry, and the
    // reload after an ad closes or fails to display.
    if (adUnitInterstitialId) AdsSdk::Current().LoadInterstitial(*adUnitInterstitialId);
}

void AdsManager::OnInterstitialLoadedEvent() {
    Log::Info("--> OnInterstitialLoadedEvent()");
    // A success ends the run of failures, so the next failure waits 2 s again.
    retryAttempt = 0;
}

void AdsManager::OnInterstitialLoadFailedEvent() {
    Log::Info("--> OnInterstitialLoadFailedEvent()");
    retryAttempt = std::min(retryAttempt + 1, 1 << 20);  // the delay is capped; the count must not wrap
    Invoke("LoadInterstitial", RetryDelaySeconds(retryAttempt));
}

// No close time is stored, since nothing was seen: a failed display starts no gap before the next
// interstitial.
void AdsManager::OnInterstitialAdFailedToDisplayEvent() {
    Log::Info("--> OnInterstitialAdFailedToDisplayEvent()");
    LoadInterstitial();
}

void AdsManager::OnInterstitialHiddenEvent() {
    LoadInterstitial();
    // The gap checked in Permission is measured from the moment the ad closes, so the ad's own
    // length does not use it up.
    interstitialCloseDateTime = InterstitialPacing::LocalNow();
    if (interstitialLogicType == InterstitialLogicType::ScheduledWithDelay) ShowInterstitialAdsWithDelay(DelaySetting());
}

// ---- Pacing ---------------------------------------------------------------------------------
// Occasion → lift → alert rule → permission → ad break → interstitial; the revenue handler
// that starts an on-fire period; the scheduled mode. Clock and stored keys: InterstitialPacing.

const char* AdsManager::RuleName(Rule rule) {
    // The texts end up as "reason" in the journal. A new rule needs a case here, or it is
    // journaled as "?".
    switch (rule) {
        case Rule::Allowed: return "allowed";
        case Rule::NotReady: return "not_ready";
        case Rule::Disabled: return "disabled";
        case Rule::Gap: return "gap";
        case Rule::RewardedGap: return "rewarded_gap";
        case Rule::Paused: return "paused";
        case Rule::Pending: return "pending";
        case Rule::AlertRule: return "alert_rule";
        case Rule::BelowMin: return "below_min";
        case Rule::NoAlertCanvas: return "no_alert_canvas";
        case Rule::AlertNotShown: return "alert_not_shown";
    }
    return "?";
}

void AdsManager::ShowInterstitialAdsIfNeeded() { Occasion("screen"); }

// Takes one chance to show something, whatever its source, and journals the outcome. An alert and
// an interstitial exclude each other: once the alert rule claims the occasion, no ad follows, even
// if the alert itself is refused.
void AdsManager::Occasion(const char* source) {
    Log::Info("--> ShowInterstitialAdsIfNeeded()");
    ++occasionsSeen;
    // This game on fire: its own pause is over at once.
    bool lifted = false;
    // When no game is on fire the optional is empty and never equals the bundle. The pause is
    // lifted before Permission runs, which would otherwise still answer Paused.
    if (HubloDataManager::GetCurrentGameOnFire() == HubloDataManager::CurrentGameBundle() && InterstitialPacing::HasPause()) {
        ClearPause();
        lifted = true;
    }
    std::string decision;
    Rule rule;
    // This question also counts: it advances the alert's skip counter, so it must be asked once
    // per occasion.
    if (IsNeedToShowOnFireAlert()) {
        rule = ShowOnFireGameRule();
        decision = rule == Rule::AlertRule ? "alert" : "skipped";
    } else {
        rule = Permission();
        if (rule == Rule::Allowed) {
            decision = "shown";
            // The card comes up now, and its removal and the ad are queued for the same moment, so
            // one gives way to the other. While the queued show waits, Permission answers Pending.
            ShowAdBreak();
            Invoke("HideAdBreak", AD_BREAK_SECONDS);
            Invoke("ShowInterstitialAds", AD_BREAK_SECONDS);
        } else {
            decision = "skipped";
        }
    }
    if (Journal::Enabled()) {
        Journal::Record("interstitial_occasion", {{"occasion", occasionsSeen},
                                                  {"source", source},
                                                  {"decision", decision},
                                                  {"reason", RuleName(rule)},
                                                  {"lifted", lifted},
                                                  {"session_interstitials", sessionInterstitialsShownCount}});
    }
}

bool AdsManager::IsNeedToShowOnFireAlert() {
    const std::optional<std::string> onFire = HubloDataManager::GetCurrentGameOnFire();
    // An on-fire period of this very game calls for no alert; the alert is about another game.
    if (!onFire || *onFire == HubloDataManager::CurrentGameBundle()) return false;
    ConfigurationManager* config = ConfigurationManager::instance();
    if (!config || !config->OnFireAlertEnabled()) return false;
    // Reached only when another game is on fire and alerts are enabled, so other occasions do not
    // use up the skip count.
    return InterstitialPacing::CountAlertOccasion(config->OnFireAlertSkipCount());
}

void AdsManager::ShowOnFireGame() { ShowOnFireGameRule(); }

AdsManager::Rule AdsManager::ShowOnFireGameRule() {
    ConfigurationManager* config = ConfigurationManager::instance();
    const std::int32_t min = config ? config->AdsInterstitialsMinNumberBeforeDropMultiplier() : 0;
    // The count must exceed the minimum: with a minimum of 2, the second interstitial of the
    // session is not enough and the third is. With 0, one must have been shown.
    if (sessionInterstitialsShownCount <= min) return Rule::BelowMin;
    Log::Info("--> ShowOnFireGame()");
    Rule rule = Rule::AlertRule;
    if (OnFireAlert* alert = OnFireAlert::Find()) {
        alert->Show();
        if (!alert->IsShown()) rule = Rule::AlertNotShown;  // e.g. its object has no canvas or is inactive
    } else {
        Log::Warning(std::string("--> ShowOnFireGame(): no \"") + OnFireAlert::OBJECT_NAME + "\" with its alert in the scene; nothing shown");
        rule = Rule::NoAlertCanvas;
    }
    // An alert took the place of the ad, so no ad will close and schedule the next occasion; it is
    // scheduled here instead. This also happens when the alert could not be shown.
    if (interstitialLogicType == InterstitialLogicType::ScheduledWithDelay) ShowInterstitialAdsWithDelay(DelaySetting());
    return rule;
}

// Uses the same checks as Occasion, so it is also false while an ad break is already counting
// down.
bool AdsManager::CanShowInterstitialAds() { return Permission() == Rule::Allowed; }

// The first check that fails gives the answer, so the order decides which reason is journaled: an
// ad that is not loaded during a pause reads NotReady, not Paused.
AdsManager::Rule AdsManager::Permission() {
    // One break at a time: a second occasion inside the 3 s would queue a second show.
    if (IsInvoking("ShowInterstitialAds")) return Rule::Pending;
    if (!adUnitInterstitialId || !AdsSdk::Current().IsInterstitialReady(*adUnitInterstitialId)) return Rule::NotReady;
    ConfigurationManager* config = ConfigurationManager::instance();
    if (!config || !config->AdsIsInterstitialLevelStartEnabled()) return Rule::Disabled;
    const float delay = DelaySetting();
    // DateTime::min() marks "none closed yet". While both hold it, no gap applies and the first ad
    // can come at once.
    if (interstitialCloseDateTime != DateTime::min() || rewardedVideoCloseDateTime != DateTime::min()) {
        const DateTime now = InterstitialPacing::LocalNow();
        // Both are read before either refuses, so a clock set back re-anchors both at once.
        const bool interstitialGap = InterstitialPacing::WithinGap(interstitialCloseDateTime, now, delay, "interstitial");
        const bool rewardedGap = InterstitialPacing::WithinGap(rewardedVideoCloseDateTime, now, delay, "rewarded video");
        if (interstitialGap) return Rule::Gap;
        if (rewardedGap) return Rule::RewardedGap;
    }
    // The end of the pause already counts as over: with an end of 1000, second 999 is paused and
    // second 1000 is allowed.
    return InterstitialPacing::UnixNow() >= InterstitialPacing::PauseEnd() ? Rule::Allowed : Rule::Paused;
}

void AdsManager::ClearPause() {
    InterstitialPacing::ClearPause();
    // The high mark goes with the pause. The next interstitial that pays more than 0 sets a new
    // one and is not compared with earnings from before the pause.
    maxRevenueInterstitial = 0;
}

void AdsManager::ShowAdBreak() {
    Log::Info("--> ShowAdBreak()");
    // A missing card only costs a warning; the queued interstitial still comes after the same
    // wait.
    if (!::AdsBreak::SetCanvasEnabled(true)) Log::Warning("--> ShowAdBreak(): no \"AdsBreak\" canvas in the scene; the interstitial follows without it");
}

void AdsManager::HideAdBreak() {
    Log::Info("--> HideAdBreak()");
    ::AdsBreak::SetCanvasEnabled(false);
}

void AdsManager::ShowInterstitialAds() {
    Log::Info("--> ShowInterstitialAds()");
    // On the way from Occasion, Permission has already seen the pause end pass, so this removes an
    // expired pause and resets the revenue high mark with it.
    if (InterstitialPacing::HasPause()) ClearPause();
    if (!adUnitInterstitialId) return;
    // Readiness is not asked again: the permission was given at the start of the break, and a
    // unit lost since then fails to display and loads again.
    AdsSdk::Current().ShowInterstitial(*adUnitInterstitialId);
    // Counted when the show is requested, not when the ad appears, so one that then fails to
    // display is counted too.
    InterstitialPacing::CountInterstitial();
    // Stops at the largest value instead of overflowing; a negative count would fail each "more
    // than the minimum" test.
    if (sessionInterstitialsShownCount < std::numeric_limits<std::int32_t>::max()) ++sessionInterstitialsShownCount;
}

void AdsManager::ShowInterstitialAdsWithDelay(float interstitialDelay) {
    Log::Info("--> ShowInterstitialAdsWithDelay()");
    // Cancelling first leaves at most one scheduled occasion, however many events ask for one.
    CancelInvoke("ShowInterstitialAdsIfNeeded");
    Log::Info("--> AdsInterstitialDelayDuration: " + DecimalText(interstitialDelay));
    // A delay of 30 schedules the occasion after 31 s. The extra second carries it past the gap of
    // 30 s that Permission measures with the same setting. A delay of 0 leaves nothing scheduled.
    if (interstitialDelay != 0) Invoke("ShowInterstitialAdsIfNeeded", interstitialDelay + 1.0f);
}

void AdsManager::OnApplicationPause(bool paused) {
    // Repeated reports of the same state are dropped, so one return to the game makes one
    // occasion.
    if (paused == isGamePaused) return;
    isGamePaused = paused;
    if (!paused && interstitialLogicType == InterstitialLogicType::ScheduledWithDelay) Occasion("resume");
}

// Compares each payment with the best one since the last reset, and starts an on-fire period when
// it has dropped far enough or when no game is on fire. The impression is logged first and the
// revenue sent last, whichever way the comparison goes.
void AdsManager::OnInterstitialAdRevenuePaidEvent(const AdInfo& adInfo) {
    Log::Info("--> OnInterstitialAdRevenuePaidEvent: " + DecimalText(adInfo.Revenue) + " - " + adInfo.RevenuePrecision);
    logAdImpression(adInfo);
    ConfigurationManager* config = ConfigurationManager::instance();
    const std::int32_t min = config ? config->AdsInterstitialsMinNumberBeforeDropMultiplier() : 0;
    const std::int64_t now = InterstitialPacing::UnixNow();
    const std::int32_t cycle = config ? config->GamePlayDuration() : 0;
    const std::string bundle = HubloDataManager::CurrentGameBundle();
    // A new best payment raises the mark and skips the drop test; an equal one goes to the other
    // branch with a factor of 1.
    if (adInfo.Revenue > maxRevenueInterstitial) {
        maxRevenueInterstitial = adInfo.Revenue;
        Log::Info("--> OnInterstitialAdRevenuePaidEvent: Set max value");
    } else {
        // With a mark of 0.02, a payment of 0.005 gives a factor of 4 and passes a multiplier of
        // 3. A payment of 0 after a positive mark gives infinity, which passes any finite
        // multiplier.
        const double factor = maxRevenueInterstitial / adInfo.Revenue;
        Log::Info("--> OnInterstitialAdRevenuePaidEvent: factor - " + DecimalText(factor));
        // A factor that is not a number (both 0) compares false and starts nothing.
        const double multiplier = config ? config->AdsInterstitialRevenueDropMultiplier() : 0.0;
        if (factor >= multiplier && sessionInterstitialsShownCount > min) SetNextGameOnFire();
    }
    // Whole Unix seconds fit exactly in a double, so the conversion loses nothing.
    const bool ok = HubloDataManager::SetInterstitialDate(bundle, static_cast<double>(now), static_cast<double>(cycle));
    Log::Info(std::string("--> OnInterstitialAdRevenuePaidEvent: SetInterstitialDate: ") + (ok ? "True" : "False"));
    // The second way into an on-fire period does not look at the amount: it needs the date stored,
    // no game on fire and enough interstitials in this session.
    if (ok && !HubloDataManager::GetCurrentGameOnFire() && sessionInterstitialsShownCount > min) SetNextGameOnFire();
    SendRevenue(adInfo);
}

void AdsManager::SetNextGameOnFire() {
    ConfigurationManager* config = ConfigurationManager::instance();
    const std::int64_t now = InterstitialPacing::UnixNow();
    // Both ends count from the same instant in 64 bits, so adding a 32-bit period cannot overflow.
    // At 1000, periods of 600 and 300 give a pause until 1600 and a fire until 1300. Without a
    // configuration both ends are now, and the pause is over at once.
    const std::int64_t offEnd = now + (config ? config->AdsInterstitialDisablePeriod() : 0);
    const std::int64_t fireEnd = now + (config ? config->GameOnFirePeriod() : 0);
    Log::Info("--> SetNextGameOnFire() > nextInterstitialOffEndDate " + std::to_string(offEnd));
    Log::Info("--> SetNextGameOnFire() > nextGameOnFireEndDate " + std::to_string(fireEnd));
    // The new period starts with fresh alert counters, so occasions counted in an earlier one do
    // not shift its alerts.
    InterstitialPacing::ResetAlertCounters();
    HubloDataManager::SetNextGameOnFire(HubloDataManager::CurrentGameBundle(), static_cast<double>(fireEnd));
    InterstitialPacing::SetPauseEnd(offEnd);
    if (Journal::Enabled()) Journal::Record("on_fire_started", {{"interstitials_off_until", offEnd}, {"fire_until", fireEnd}});
}

// ---- Rewarded -------------------------------------------------------------------------------

void AdsManager::LoadRewardedAd() {
    Log::Info("--> LoadRewardedAd()");
    if (adUnitRewardedId) AdsSdk::Current().LoadRewardedAd(*adUnitRewardedId);
}

bool AdsManager::IsRewardedVideoAdReady() const {
    if (!adUnitRewardedId) return false;
    // Looks the SDK up through the world, step by step, so the question can be asked when there is
    // no world or no SDK in it; the answer is then false.
    Platform::Engine::World* w = Platform::Engine::World::CurrentOrNull();
    AdsSdk* sdk = w ? w->FindService<AdsSdk>() : nullptr;
    return sdk && sdk->IsRewardedAdReady(*adUnitRewardedId);
}

// The completion hears false at once when the request is refused. Otherwise it is kept until
// FinishRewarded, which passes on whether the reward was earned.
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
    // The delayed call takes no arguments, so the data and the completion wait in fields. The
    // pending flag covers the delay as well as the video, which keeps another request from
    // overwriting them.
    customData = data;
    rewardedVideoFinishAction = std::move(completeAction);
    rewardedShowPending = true;
    Invoke("ShowRewardedAd", time);
}

void AdsManager::ShowRewardedAd() {
    if (!adUnitRewardedId) {
        // Without this answer the caller would wait for good and the pending flag would refuse
        // each later request.
        FinishRewarded(false);
        return;
    }
    // Only a reward that arrives for the video about to play counts.
    hasReward = false;
    // Set before the SDK call, so a reward reported while that call is still running is accepted.
    rewardedOnScreen = true;
    AdsSdk::Current().ShowRewardedAd(*adUnitRewardedId, {}, customData);
}

void AdsManager::OnRewardedAdLoadedEvent(const AdInfo& adInfo) {
    Log::Info("--> OnRewardedAdLoadedEvent()");
    rewardedRetryAttempt = 0;
    // Kept only while this ad is loaded: a failed load, a failed display and the close each clear
    // it.
    loadedRewardedAdInfo = adInfo;
}

void AdsManager::OnRewardedAdLoadFailedEvent() {
    Log::Info("--> OnRewardedAdLoadFailedEvent()");
    loadedRewardedAdInfo.reset();
    // Capped like the interstitial count but kept apart from it, so failures of one kind do not
    // slow down the other.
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
    // A reward noted before the failure is dropped, and the caller hears false.
    hasReward = false;
    FinishRewarded(false);
}

void AdsManager::OnRewardedAdHiddenEvent() {
    Log::Info("--> OnRewardedAdHiddenEvent()");
    loadedRewardedAdInfo.reset();
    LoadRewardedAd();
    // A rewarded video also holds back interstitials: Permission answers RewardedGap until the
    // delay has passed since this moment.
    rewardedVideoCloseDateTime = InterstitialPacing::LocalNow();
    // Copied and cleared before the completion runs, because that may already ask for the next
    // video.
    const bool rewarded = hasReward;
    hasReward = false;
    FinishRewarded(rewarded);
}

void AdsManager::FinishRewarded(bool success) {
    // Both flags are cleared before the completion is called; otherwise a request made from inside
    // it would be refused as already under way.
    rewardedOnScreen = false;
    rewardedShowPending = false;
    // Taken before the call: the completion may ask for the next video.
    std::function<void(bool)> done = std::move(rewardedVideoFinishAction);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly; a later
    // finish then cannot call the old completion again.
    rewardedVideoFinishAction = nullptr;
    if (done) done(success);
}

// ---- Revenue --------------------------------------------------------------------------------

void AdsManager::ReportRevenue(const AdInfo& adInfo) {
    // Serves banners and rewarded videos. The interstitial handler makes the same two calls
    // itself, with the pacing in between.
    logAdImpression(adInfo);
    SendRevenue(adInfo);
}

void AdsManager::logAdImpression(const AdInfo& adInfo) {
    using Platform::Packages::AnalyticsParameter;
    // The analytics parameter needs a text, so a missing unit id is sent as an empty one.
    const std::string unit = adInfo.AdUnitIdentifier.value_or(std::string());
    std::vector<AnalyticsParameter> params{
        {"ad_platform", "AppLovin"},    {"ad_source", adInfo.NetworkName}, {"ad_unit_name", unit},
        {"ad_format", adInfo.AdFormat}, {"value", adInfo.Revenue},         {"currency", "USD"},
    };
    Platform::Packages::AnalyticsService::Current().LogEvent("ad_impression", params);
    if (Platform::Engine::Journal::Enabled()) {
        // Repeats the parameters sent above for the journal, so a change to one list has to be
        // made in the other as well.
        Platform::Engine::Journal::Record(
            "analytics", {{"name", "ad_impression"},
                          {"params", {{"ad_platform", "AppLovin"}, {"ad_source", adInfo.NetworkName}, {"ad_unit_name", unit},
                                      {"ad_format", adInfo.AdFormat}, {"value", adInfo.Revenue}, {"currency", "USD"}}},
                          {"targets", {"Game"}}});
    }
}

}  // namespace Brio
