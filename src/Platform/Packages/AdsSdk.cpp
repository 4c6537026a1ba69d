/*
 * Simulates an ad SDK: loads, shows, clicks, revenue and rewards are played out from settings and
 * a seeded random generator. Public calls change state at once but put their events into a queue
 * ordered by due time; OnLateTimers advances the clock and runs what is due, so listeners are
 * called from the frame loop and not from inside the call that caused the event. A full-screen ad
 * goes from Load through Show to Close, with its state in showing_ meanwhile, and each show uses
 * up the load. The banner instead keeps its ad and is shown whenever it is both wanted and loaded.
 */
#include "Platform/Packages/AdsSdk.h"

#include <algorithm>

#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/AdsCreative.h"

namespace Platform::Packages {

namespace {

// One switch for the whole process, not per AdsSdk object. When off, a full-screen ad stays up
// past its duration until PressClose.
bool g_autoClose = true;

// The lower-case names go into the journal; FormatLabel below gives the upper-case ones that
// listeners see in AdsAdInfo.
const char* FormatName(AdsSdk::Format f) {
    switch (f) {
        case AdsSdk::Format::Banner: return "banner";
        case AdsSdk::Format::Interstitial: return "interstitial";
        case AdsSdk::Format::Rewarded: return "rewarded";
    }
    return "";
}

const char* FormatLabel(AdsSdk::Format f) {
    switch (f) {
        case AdsSdk::Format::Banner: return "BANNER";
        case AdsSdk::Format::Interstitial: return "INTER";
        case AdsSdk::Format::Rewarded: return "REWARDED";
    }
    return "";
}

// Adds one "ad" entry to the journal, with the members of `extra` after the common ones: a failed
// load has format, stage and ad_unit, then code. The default `extra` is null, not an object, and
// adds nothing.
void Report(AdsSdk::Format f, const char* stage, const std::string& adUnit, nlohmann::ordered_json extra = nullptr) {
    if (!Engine::Journal::Enabled()) return;
    nlohmann::ordered_json fields = {{"format", FormatName(f)}, {"stage", stage}, {"ad_unit", adUnit}};
    if (extra.is_object()) {
        for (auto& [k, v] : extra.items()) fields[k] = v;
    }
    Engine::Journal::Record("ad", std::move(fields));
}

}  // namespace

// Registering as a system lets the world drive OnLateTimers, without which no queued event would
// go out.
AdsSdk::AdsSdk(Engine::World& world) : world_(world) { world_.AddSystem(this); }

// Leaves the world first, then drops the creative while the other members still exist; its
// destructor removes the canvases.
AdsSdk::~AdsSdk() {
    world_.RemoveSystem(this);
    creative_.reset();
}

AdsSdk& AdsSdk::Current() { return Engine::World::Current().Service<AdsSdk>(); }

void AdsSdk::SetAutoClose(bool autoClose) { g_autoClose = autoClose; }
bool AdsSdk::AutoClose() { return g_autoClose; }

// Marks the settings as applied, so EnsureSettings will not load the file over them. Reseeding
// makes the same settings and the same order of requests give the same fills and failures.
void AdsSdk::ApplySettings(AdsSettings settings) {
    settings_ = std::move(settings);
    settingsApplied_ = true;
    rng_.seed(settings_.seed);
}

// Loads the settings file on first need, unless ApplySettings came first. A relative path is taken
// from the assets folder; an empty one is passed on as it is.
void AdsSdk::EnsureSettings() {
    if (settingsApplied_) return;
    std::filesystem::path file = Application::BuildSettings::Get("ads_sdk_settings");
    if (!file.empty() && file.is_relative()) file = Application::Paths::AssetsDir() / file;
    ApplySettings(AdsSettings::Load(file));
}

// The bare names returned here are the event members, not the Format values they are compared
// with.
AdsSdk::AdEvents& AdsSdk::EventsOf(Format f) {
    return f == Format::Banner ? Banner : f == Format::Interstitial ? Interstitial : Rewarded;
}

AdsFormatSettings& AdsSdk::SettingsOf(Format f) {
    return f == Format::Banner ? settings_.banner : f == Format::Interstitial ? settings_.interstitial : settings_.rewarded;
}

// Inserts after entries with the same due time, so events queued in one frame keep their order. At
// clock 5.0, with entries due at 5.0, 5.0 and 5.1, a delay of 0 goes third. Negative delays count
// as 0.
void AdsSdk::Later(double seconds, std::function<void()> fn) {
    const double due = clock_ + std::max(0.0, seconds);
    auto at = std::upper_bound(queue_.begin(), queue_.end(), due, [](double d, const Pending& p) { return d < p.due; });
    queue_.insert(at, Pending{due, std::move(fn)});
}

void AdsSdk::InitializeSdk() {
    EnsureSettings();
    if (initialized_ || initializing_) return;
    // Blocks a second start while the first is under way. A configured failure leaves it set, so
    // later calls return at the check above and the initialized event is not sent.
    initializing_ = true;
    Engine::Log::Info("[Ads SDK] test mode: ads are simulated, nothing is requested from a network");
    if (!settings_.initializationError.empty()) {
        // As a device without the SDK's services: no ad of any format until the next start.
        Engine::Log::Error("[Ads SDK] Initialisation failed: " + settings_.initializationError + "; no ads this session");
        return;
    }
    Later(0.1, [this] {
        initializing_ = false;
        initialized_ = true;
        OnSdkInitializedEvent.Invoke();
    });
}

// ---- Loads ----------------------------------------------------------------------------------

void AdsSdk::Load(Format format, const std::string& adUnit) {
    EnsureSettings();
    Unit& unit = units_[adUnit];
    unit.format = format;
    Report(format, "requested", adUnit);
    // One request per unit at a time; a loaded ad stays until it is shown.
    if (unit.loading) return;
    if (unit.ready) {
        // Copied, because a Show may use up the unit's ad before the queued event runs.
        AdsAdInfo info = *unit.ready;
        Later(0, [this, format, adUnit, info] {
            Report(format, "loaded", adUnit);
            EventsOf(format).OnAdLoadedEvent.Invoke(adUnit, info);
        });
        return;
    }
    unit.loading = true;
    const AdsFormatSettings& s = SettingsOf(format);
    // Drawn when the ad is requested, not when it arrives, so the random sequence follows the
    // order of requests whatever their latencies. The draw is below 1, so a rate of 1 always fills
    // and 0 never does.
    const bool fills = std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < s.fillRate;
    Later(s.loadLatency, [this, format, adUnit, fills] {
        Unit& u = units_[adUnit];
        u.loading = false;
        // The unit is left neither loading nor ready, so the caller's next Load makes a new
        // request; there is no retry here.
        if (!fills) {
            Report(format, "load_failed", adUnit, {{"code", 204}});
            EventsOf(format).OnAdLoadFailedEvent.Invoke(adUnit, AdsError{204, "No fill"});
            return;
        }
        // Revenue stays at -1 until PayImpression sets it, and the placement is empty until Show
        // fills it in.
        AdsAdInfo info{adUnit, FormatLabel(format), settings_.networkName, -1, settings_.revenuePrecision, {}};
        u.ready = info;
        Report(format, "loaded", adUnit);
        if (format == Format::Banner) {
            bannerAd_ = info;
            // The banner was asked for before its ad arrived, so this is where the show happens
            // and is paid.
            if (bannerWanted_ && creative_) creative_->ShowBanner(bannerBackground_);
            if (bannerWanted_) Report(format, "shown", adUnit);
            // Changes bannerAd_ and not the local `info`, so the loaded event below still carries
            // -1. The paid event is only queued here and follows the loaded one.
            if (bannerWanted_) PayImpression(Format::Banner, adUnit, *bannerAd_);
        }
        EventsOf(format).OnAdLoadedEvent.Invoke(adUnit, info);
    });
}

void AdsSdk::LoadInterstitial(const std::string& adUnit) { Load(Format::Interstitial, adUnit); }
void AdsSdk::LoadRewardedAd(const std::string& adUnit) { Load(Format::Rewarded, adUnit); }

// The format has to match too: a unit loaded as a rewarded ad is not a ready interstitial.
bool AdsSdk::IsInterstitialReady(const std::string& adUnit) const {
    auto it = units_.find(adUnit);
    return it != units_.end() && it->second.format == Format::Interstitial && it->second.ready.has_value();
}

bool AdsSdk::IsRewardedAdReady(const std::string& adUnit) const {
    auto it = units_.find(adUnit);
    return it != units_.end() && it->second.format == Format::Rewarded && it->second.ready.has_value();
}

// ---- Banner ---------------------------------------------------------------------------------

void AdsSdk::CreateBanner(const std::string& adUnit, BannerPosition /*position*/) {
    // The strip always sits at the bottom centre: the only place the game puts it.
    bannerUnit_ = adUnit;
    // A show asked for before the banner existed (the game is quicker than the SDK's start).
    if (earlyBannerUnit_ == adUnit) bannerWanted_ = true;
    // Dropped even if it named another unit; an early show only counts for the first banner
    // created after it.
    earlyBannerUnit_.reset();
    // Has to exist before the load finishes, since the load's callback only draws a wanted banner
    // if there is a creative.
    if (!creative_) creative_ = std::make_unique<AdsCreative>();
    Load(Format::Banner, adUnit);
}

void AdsSdk::SetBannerBackgroundColor(const std::string& adUnit, Engine::Color colour) {
    if (bannerUnit_ != adUnit) return;
    bannerBackground_ = colour;
    // Only when visible, because the creative's ShowBanner would also switch on a hidden banner.
    // Otherwise the stored colour is used at the next show.
    if (creative_ && creative_->BannerVisible()) creative_->ShowBanner(colour);
}

// Without a banner the request is remembered for CreateBanner; with one still loading, only the
// wanted flag is set and the load's callback does the rest. Repeated calls while wanted are
// ignored, so they are not paid twice, but a show after a hide is a new impression.
void AdsSdk::ShowBanner(const std::string& adUnit) {
    if (!bannerUnit_) {
        earlyBannerUnit_ = adUnit;
        return;
    }
    if (bannerUnit_ != adUnit || bannerWanted_) return;
    bannerWanted_ = true;
    if (!bannerAd_) return;  // shown when it loads
    if (!creative_) creative_ = std::make_unique<AdsCreative>();
    creative_->ShowBanner(bannerBackground_);
    Report(Format::Banner, "shown", adUnit);
    PayImpression(Format::Banner, adUnit, *bannerAd_);
}

// Also withdraws a show asked for before the banner existed. The loaded ad is kept, so the next
// show needs no load.
void AdsSdk::HideBanner(const std::string& adUnit) {
    if (earlyBannerUnit_ == adUnit) earlyBannerUnit_.reset();
    if (bannerUnit_ != adUnit) return;
    bannerWanted_ = false;
    if (creative_) creative_->HideBanner();
}

bool AdsSdk::IsBannerShowing() const { return creative_ && creative_->BannerVisible(); }

void AdsSdk::PressBanner() {
    if (!bannerUnit_ || !bannerAd_) return;
    AdsAdInfo info = *bannerAd_;
    const std::string unit = *bannerUnit_;
    Later(0, [this, unit, info] { Banner.OnAdClickedEvent.Invoke(unit, info); });
}

// ---- Full-screen shows ----------------------------------------------------------------------

double AdsSdk::NextRevenue(Format format) {
    const AdsFormatSettings& s = SettingsOf(format);
    // Impressions are counted per format. With a series of 0.03 and 0.02 and a revenue of 0.01,
    // the first two pay 0.03 and 0.02 and every later one 0.01.
    const int n = impressions_[format]++;
    if (n < static_cast<int>(s.revenueSeries.size())) return s.revenueSeries[static_cast<std::size_t>(n)];
    return s.revenue;
}

// Writes the amount into the caller's info, so later click, reward and close events carry it. The
// queued event takes its own copy, since the ad may be closed before it runs.
void AdsSdk::PayImpression(Format format, const std::string& adUnit, AdsAdInfo& info) {
    info.revenue = NextRevenue(format);
    AdsAdInfo paid = info;
    Later(0, [this, format, adUnit, paid] {
        Report(format, "revenue", adUnit, {{"network", paid.networkName}, {"revenue", paid.revenue}, {"precision", paid.revenuePrecision}});
        EventsOf(format).OnAdRevenuePaidEvent.Invoke(adUnit, paid);
    });
}

void AdsSdk::Show(Format format, const std::string& adUnit, const std::string& placement, const std::string& customData) {
    EnsureSettings();
    auto it = units_.find(adUnit);
    const bool ready = it != units_.end() && it->second.format == format && it->second.ready;
    // Failures are queued like other events, so a listener that reacts by loading or showing again
    // does not run inside this call.
    auto fail = [this, format, adUnit](AdsError error, const AdsAdInfo& info) {
        Later(0, [this, format, adUnit, error, info] {
            Report(format, "show_failed", adUnit, {{"code", error.code}});
            EventsOf(format).OnAdDisplayFailedEvent.Invoke(adUnit, error, info);
        });
    };
    // There is no loaded ad to describe, so the info is made up from the settings, with revenue at
    // -1.
    if (!ready) {
        fail({-24, "Ad not ready"}, AdsAdInfo{adUnit, FormatLabel(format), settings_.networkName, -1, settings_.revenuePrecision, placement});
        return;
    }
    AdsAdInfo info = *it->second.ready;
    info.placement = placement;
    // An ad is shown once: whether it plays or fails, the unit must load again.
    it->second.ready.reset();
    if (showing_) {
        fail({-23, "Another ad is on screen"}, info);
        return;
    }
    // A draw below 1 against the rate: 0 never fails, 1 always does.
    if (std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < SettingsOf(format).showFailureRate) {
        fail({-23, "Display failed"}, info);
        return;
    }
    if (format == Format::Rewarded) lastCustomData_ = customData;
    // Set before any event goes out: IsShowingFullscreen is true as soon as Show returns, though
    // the displayed event comes later.
    showing_ = Showing{format, adUnit, info, 0, false, false};
    if (!creative_) creative_ = std::make_unique<AdsCreative>();
    creative_->OpenFullscreen(format == Format::Rewarded, SettingsOf(format).closeAfter);
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();
    if (format == Format::Rewarded) extra["custom_data"] = customData;
    // Queued before the payment below, so listeners hear of the display first, with revenue still
    // at -1.
    Later(0, [this, format, adUnit, info, extra] {
        Report(format, "shown", adUnit, extra);
        EventsOf(format).OnAdDisplayedEvent.Invoke(adUnit, info);
    });
    PayImpression(format, adUnit, showing_->info);
}

void AdsSdk::ShowInterstitial(const std::string& adUnit, const std::string& placement, const std::string& customData) {
    Show(Format::Interstitial, adUnit, placement, customData);
}

void AdsSdk::ShowRewardedAd(const std::string& adUnit, const std::string& placement, const std::string& customData) {
    Show(Format::Rewarded, adUnit, placement, customData);
}

bool AdsSdk::IsShowingFullscreen() const { return showing_.has_value(); }

std::optional<AdsSdk::Format> AdsSdk::FullscreenFormat() const {
    if (!showing_) return std::nullopt;
    return showing_->format;
}

void AdsSdk::GrantReward() {
    if (!showing_ || showing_->rewardGiven) return;
    // Means the video was watched to its end, whichever event mode is set: it drives the "Reward
    // earned" text and the journal's "watched". It also keeps the reward single when an ad stays
    // open past its duration and this is called every frame.
    showing_->rewardGiven = true;
    const std::string mode = settings_.rewarded.rewardEvent;
    const std::string unit = showing_->adUnit;
    const AdsAdInfo info = showing_->info;
    auto send = [this, unit, info] {
        Report(Format::Rewarded, "rewarded", unit);
        Rewarded.OnAdReceivedRewardEvent.Invoke(unit, AdsReward{"coins", 1}, info);
    };
    if (mode == "never" || mode == "after_close") return;  // after_close is sent by Close()
    Later(0, send);
    // The second of two identical events; modes other than those named here send one.
    if (mode == "twice") Later(0, send);
}

void AdsSdk::PressClose() {
    if (!showing_ || showing_->closing) return;
    // An interstitial's close button only works once it is shown.
    if (showing_->format == Format::Interstitial && showing_->elapsed < SettingsOf(Format::Interstitial).closeAfter) return;
    Close();
}

// A click leaves the ad open, and each press sends its own event.
void AdsSdk::PressClick() {
    if (!showing_) return;
    const Format f = showing_->format;
    const std::string unit = showing_->adUnit;
    const AdsAdInfo info = showing_->info;
    Later(0, [this, f, unit, info] { EventsOf(f).OnAdClickedEvent.Invoke(unit, info); });
}

void AdsSdk::Close() {
    if (!showing_) return;
    // The copy feeds the queued events, while showing_ is cleared at once; a listener of the
    // hidden event can therefore show the next ad.
    Showing s = *showing_;
    showing_.reset();
    if (creative_) creative_->CloseFullscreen();
    Later(0, [this, s] {
        Report(s.format, "closed", s.adUnit, {{"watched", s.rewardGiven}});
        EventsOf(s.format).OnAdHiddenEvent.Invoke(s.adUnit, s.info);
    });
    // Queued after the closed event, so in this mode the reward reaches listeners after
    // OnAdHiddenEvent.
    if (s.format == Format::Rewarded && s.rewardGiven && settings_.rewarded.rewardEvent == "after_close") {
        Later(0, [this, s] {
            Report(Format::Rewarded, "rewarded", s.adUnit);
            Rewarded.OnAdReceivedRewardEvent.Invoke(s.adUnit, AdsReward{"coins", 1}, s.info);
        });
    }
}

// ---- Frame ----------------------------------------------------------------------------------

void AdsSdk::OnLateTimers(float /*scaledDt*/, float unscaledDt) {
    // Unscaled and independent of focus: loads and queued events go on while an unfocused ad
    // stands still.
    clock_ += unscaledDt;
    if (showing_ && focused_) {
        showing_->elapsed += unscaledDt;
        const AdsFormatSettings& s = SettingsOf(showing_->format);
        // The reward comes before the two steps below: Update needs it for its text, and Close
        // copies it to decide on "watched" and a reward after closing.
        if (showing_->format == Format::Rewarded && showing_->elapsed >= s.duration) GrantReward();
        if (creative_) creative_->Update(static_cast<float>(showing_->elapsed), s.duration, showing_->rewardGiven);
        if (g_autoClose && showing_->elapsed >= s.duration) Close();
    }
    // Events raised here may queue more; those wait for the next frame.
    std::size_t n = queue_.size();
    while (n-- > 0 && !queue_.empty() && queue_.front().due <= clock_) {
        // Taken out of the queue before it runs, because the callback may itself insert entries.
        std::function<void()> fn = std::move(queue_.front().fn);
        queue_.pop_front();
        fn();
    }
}

}  // namespace Platform::Packages
