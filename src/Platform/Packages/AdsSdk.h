// The advertisement mediation SDK in test mode: it initialises, loads banner, interstitial and
// rewarded ads with the latency and fill of its settings, shows them as overlays drawn through
// the game's own UI, and reports every step as events carrying an AdsAdInfo record. Nothing
// leaves the machine.
//
// One SDK per world, created on first use. Its clock is unscaled time: an ad keeps playing when
// the game's time scale is 0. Events are raised from the world's timers phase, never from
// inside the call that caused them, as a real SDK delivers them on a later main-thread turn.
// Each step is journalled as `ad` {format, stage, ad_unit, ...}.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "Platform/Engine/Event.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/WorldSystem.h"
#include "Platform/Packages/AdsAdInfo.h"
#include "Platform/Packages/AdsSettings.h"

namespace Platform::Engine {
class World;
class GameObject;
}  // namespace Platform::Engine

namespace Platform::Packages {

class AdsCreative;

class AdsSdk : public Engine::WorldSystem {
public:
    enum class BannerPosition { BottomCenter, TopCenter };
    enum class Format { Banner, Interstitial, Rewarded };

    template <class... A>
    using Ev = Engine::Event<A...>;
    struct AdEvents {
        Ev<std::string, AdsAdInfo> OnAdLoadedEvent;
        Ev<std::string, AdsError> OnAdLoadFailedEvent;
        Ev<std::string, AdsAdInfo> OnAdDisplayedEvent;
        Ev<std::string, AdsError, AdsAdInfo> OnAdDisplayFailedEvent;
        Ev<std::string, AdsAdInfo> OnAdClickedEvent;
        Ev<std::string, AdsAdInfo> OnAdHiddenEvent;
        Ev<std::string, AdsAdInfo> OnAdRevenuePaidEvent;
        Ev<std::string, AdsAdInfo> OnAdExpandedEvent;   // banners
        Ev<std::string, AdsAdInfo> OnAdCollapsedEvent;  // banners
        Ev<std::string, AdsReward, AdsAdInfo> OnAdReceivedRewardEvent;  // rewarded
    };

    explicit AdsSdk(Engine::World& world);
    ~AdsSdk() override;
    AdsSdk(const AdsSdk&) = delete;
    AdsSdk& operator=(const AdsSdk&) = delete;

    static AdsSdk& Current();

    // Settings come from the build setting "ads_sdk_settings" at first use; tests replace them.
    void ApplySettings(AdsSettings settings);
    const AdsSettings& Settings() const { return settings_; }
    // Whether a full-screen creative closes itself after its duration (headless runs) or waits
    // for its close button (a player at a window). On by default.
    static void SetAutoClose(bool autoClose);
    static bool AutoClose();

    void SetUserId(std::string userId) { userId_ = std::move(userId); }
    const std::optional<std::string>& UserId() const { return userId_; }
    Ev<> OnSdkInitializedEvent;
    void InitializeSdk();
    bool IsInitialized() const { return initialized_; }

    void CreateBanner(const std::string& adUnit, BannerPosition position);
    void SetBannerBackgroundColor(const std::string& adUnit, Engine::Color colour);
    void ShowBanner(const std::string& adUnit);
    void HideBanner(const std::string& adUnit);
    bool IsBannerShowing() const;

    void LoadInterstitial(const std::string& adUnit);
    bool IsInterstitialReady(const std::string& adUnit) const;
    void ShowInterstitial(const std::string& adUnit, const std::string& placement = {}, const std::string& customData = {});

    void LoadRewardedAd(const std::string& adUnit);
    bool IsRewardedAdReady(const std::string& adUnit) const;
    void ShowRewardedAd(const std::string& adUnit, const std::string& placement = {}, const std::string& customData = {});

    AdEvents Banner;
    AdEvents Interstitial;
    AdEvents Rewarded;

    // What is on screen (for the creative's buttons, tests and the journal).
    bool IsShowingFullscreen() const;
    std::optional<Format> FullscreenFormat() const;
    const std::string& LastCustomData() const { return lastCustomData_; }
    // The creative's buttons ("AdCloseButton", "AdClickArea", "AdBannerButton") land here.
    void PressClose();
    void PressClick();
    void PressBanner();
    // A creative pauses while the window is not focused.
    void SetFocused(bool focused) { focused_ = focused; }

    void OnLateTimers(float scaledDt, float unscaledDt) override;

    // Pending events and loads (for the idle cost: nothing to do means nothing done).
    std::size_t PendingCount() const { return queue_.size(); }

private:
    struct Unit {
        Format format = Format::Interstitial;
        bool loading = false;
        std::optional<AdsAdInfo> ready;
    };
    struct Showing {
        Format format;
        std::string adUnit;
        AdsAdInfo info;
        double elapsed = 0;
        bool rewardGiven = false;
        bool closing = false;
    };
    struct Pending {
        double due;
        std::function<void()> fn;
    };

    AdEvents& EventsOf(Format format);
    AdsFormatSettings& SettingsOf(Format format);
    void EnsureSettings();
    void Later(double seconds, std::function<void()> fn);
    void Load(Format format, const std::string& adUnit);
    void Show(Format format, const std::string& adUnit, const std::string& placement, const std::string& customData);
    double NextRevenue(Format format);
    void PayImpression(Format format, const std::string& adUnit, AdsAdInfo& info);
    void GrantReward();
    void Close();
    void BannerLoaded();

    Engine::World& world_;
    AdsSettings settings_;
    bool settingsApplied_ = false;
    std::mt19937 rng_;
    std::optional<std::string> userId_;
    bool initialized_ = false;
    bool initializing_ = false;
    double clock_ = 0;  // unscaled seconds seen by this SDK
    std::deque<Pending> queue_;  // sorted by due
    std::map<std::string, Unit> units_;
    std::map<Format, int> impressions_;
    std::optional<std::string> bannerUnit_;
    std::optional<std::string> earlyBannerUnit_;
    std::optional<AdsAdInfo> bannerAd_;
    bool bannerWanted_ = false;
    Engine::Color bannerBackground_{0, 0, 0, 0};
    std::optional<Showing> showing_;
    std::string lastCustomData_;
    bool focused_ = true;
    std::unique_ptr<AdsCreative> creative_;
};

}  // namespace Platform::Packages
