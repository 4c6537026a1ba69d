// The test-mode ads SDK on its own: loads, fills, shows, creatives pressed through the UI,
// revenue, staged faults and its settings file.
#include <gtest/gtest.h>
#include "Support/TestPaths.h"

#include <fstream>

#include "Platform/Packages/AdsSdk.h"
#include "Platform/Packages/AdsSettings.h"
#include "Support/AdsTestWorld.h"

namespace Platform::Packages {
namespace {

using AdsTest::AdsTestWorld;
using AdsTest::QuickSettings;

// Collects what one ad format reports, in the order it arrives. Tests hand Listen a format's
// AdEvents before the first load, then compare the names in events or the amounts in revenue. The
// handlers keep this object's address, so after Listen it must not be copied or moved, and it must
// live as long as events can still be raised.
struct Heard {
    std::vector<std::string> events;
    std::vector<AdsAdInfo> revenue;
    std::vector<std::string> rewards;
    void Listen(AdsSdk::AdEvents& ev) {
        ev.OnAdLoadedEvent.Add([this](const std::string&, const AdsAdInfo&) { events.push_back("loaded"); });
        // The error code becomes part of the name, so a no-fill reads "load_failed:204" and cannot
        // be mistaken for another failure.
        ev.OnAdLoadFailedEvent.Add([this](const std::string&, const AdsError& e) { events.push_back("load_failed:" + std::to_string(e.code)); });
        ev.OnAdDisplayedEvent.Add([this](const std::string&, const AdsAdInfo&) { events.push_back("displayed"); });
        ev.OnAdDisplayFailedEvent.Add([this](const std::string&, const AdsError&, const AdsAdInfo&) { events.push_back("display_failed"); });
        ev.OnAdClickedEvent.Add([this](const std::string&, const AdsAdInfo&) { events.push_back("clicked"); });
        ev.OnAdHiddenEvent.Add([this](const std::string&, const AdsAdInfo&) { events.push_back("hidden"); });
        // Revenue is kept twice: its name in events, to check the order, and the whole info in
        // revenue, to check amount, unit and network.
        ev.OnAdRevenuePaidEvent.Add([this](const std::string&, const AdsAdInfo& i) {
            events.push_back("revenue");
            revenue.push_back(i);
        });
        ev.OnAdReceivedRewardEvent.Add([this](const std::string&, const AdsReward&, const AdsAdInfo&) { events.push_back("reward"); });
    }
};

TEST(AdsSdk, InitialisesOnALaterFrameAndKeepsTheUserId) {
    AdsTestWorld w;
    int done = 0;
    w.Sdk().OnSdkInitializedEvent.Add([&] { ++done; });
    w.Sdk().SetUserId("user-7");
    w.Sdk().InitializeSdk();
    w.Sdk().InitializeSdk();  // a second call does not complete twice
    EXPECT_EQ(done, 0) << "completion arrives later, not inside the call";
    w.Run(0.5f);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(w.Sdk().IsInitialized());
    EXPECT_EQ(w.Sdk().UserId(), "user-7");
}

TEST(AdsSdk, LoadAnswersAfterItsLatencyWithFillOrNoFill) {
    struct Case {
        double fill;
        const char* expected;
    };
    // Rates of 1 and 0 make the answer certain, so the test does not depend on the seed.
    for (Case c : {Case{1.0, "loaded"}, Case{0.0, "load_failed:204"}}) {
        auto s = QuickSettings();
        s.interstitial.loadLatency = 1.0f;
        s.interstitial.fillRate = c.fill;
        AdsTestWorld w(s);
        Heard h;
        h.Listen(w.Sdk().Interstitial);
        w.Sdk().LoadInterstitial("unit-i");
        w.Run(0.9f);
        EXPECT_TRUE(h.events.empty()) << c.fill;
        // The first run stops at 0.9 s, just short of the 1 s latency; this one goes on to 1.1 s,
        // just past it. Together they pin the answer to the configured latency.
        w.Run(0.2f);
        ASSERT_EQ(h.events, std::vector<std::string>{c.expected}) << c.fill;
        EXPECT_EQ(w.Sdk().IsInterstitialReady("unit-i"), c.fill > 0);
        EXPECT_EQ(w.Count("interstitial", "requested"), 1u);
        EXPECT_EQ(w.Count("interstitial", c.fill > 0 ? "loaded" : "load_failed"), 1u);
    }
}

TEST(AdsSdk, FillRateFollowsTheSeed) {
    // Makes 20 load attempts in a world of its own and returns them as text, '1' for a fill and
    // '0' for none. Only the seed differs between calls, so equal seeds must give equal text.
    auto outcomes = [](std::uint32_t seed) {
        auto s = QuickSettings();
        s.seed = seed;
        s.rewarded.fillRate = 0.5;
        AdsTestWorld w(s);
        std::string out;
        for (int i = 0; i < 20; ++i) {
            w.Sdk().LoadRewardedAd("unit-r");
            w.Run(0.2f);
            out += w.Sdk().IsRewardedAdReady("unit-r") ? '1' : '0';
            // A ready ad is shown and played out before the next attempt. Left unshown it would
            // still be ready, and the next character would be '1' whatever that load answered.
            if (w.Sdk().IsRewardedAdReady("unit-r")) {
                w.Sdk().ShowRewardedAd("unit-r");
                w.Run(5);
            }
        }
        return out;
    };
    const std::string a = outcomes(3);
    EXPECT_EQ(a, outcomes(3));
    // Both outcomes must occur at a rate of 0.5. Without these two checks an SDK that always
    // fills, or never does, would pass the comparison above.
    EXPECT_NE(a.find('0'), std::string::npos);
    EXPECT_NE(a.find('1'), std::string::npos);
}

TEST(AdsSdk, InterstitialShowsCountsDownAndClosesWithItsButton) {
    AdsSdk::SetAutoClose(false);
    AdsTestWorld w;
    // The switch is static, not part of this world. Setting it once the world exists makes the
    // value hold here whatever the setup did with it.
    AdsSdk::SetAutoClose(false);
    Heard h;
    h.Listen(w.Sdk().Interstitial);
    w.Sdk().LoadInterstitial("unit-i");
    w.Run(0.2f);
    w.Sdk().ShowInterstitial("unit-i");
    w.Step(2);
    // Revenue comes with the display: it is already there before any click or close.
    EXPECT_EQ(h.events, (std::vector<std::string>{"loaded", "displayed", "revenue"}));
    EXPECT_FALSE(w.Sdk().IsInterstitialReady("unit-i")) << "an ad is shown once";
    EXPECT_TRUE(w.IsVisible("AdCountdown"));
    EXPECT_FALSE(w.IsVisible("AdCloseButton")) << "no close before its wait";
    // The creative takes clicks during the countdown too, and the click leaves the ad open.
    EXPECT_TRUE(w.Click("AdClickArea"));
    w.Run(1.0f);
    ASSERT_TRUE(w.IsVisible("AdCloseButton"));
    w.Run(5);  // without auto-close it waits for the player
    EXPECT_TRUE(w.Sdk().IsShowingFullscreen());
    EXPECT_TRUE(w.Click("AdCloseButton"));
    w.Step();
    EXPECT_FALSE(w.Sdk().IsShowingFullscreen());
    EXPECT_FALSE(w.IsVisible("AdClickArea"));
    EXPECT_EQ(h.events.back(), "hidden");
    // The one click is the press on AdClickArea; pressing AdCloseButton must not count as a click
    // on the ad.
    EXPECT_EQ(std::count(h.events.begin(), h.events.end(), "clicked"), 1);
    EXPECT_EQ(w.Count("interstitial", "shown"), 1u);
    EXPECT_EQ(w.Count("interstitial", "closed"), 1u);
}

TEST(AdsSdk, RewardedGrantsOnlyWhenWatchedToTheEnd) {
    // Watching to the end needs auto-close on, so that the ad goes away by itself. Closing early
    // turns it off, so that only the button press can end the ad.
    for (bool closeEarly : {false, true}) {
        AdsTestWorld w;
        AdsSdk::SetAutoClose(!closeEarly);
        Heard h;
        h.Listen(w.Sdk().Rewarded);
        w.Sdk().LoadRewardedAd("unit-r");
        w.Run(0.2f);
        // The custom data is followed to two places: LastCustomData while the ad plays, and the
        // custom_data field of the journalled "shown" entry.
        w.Sdk().ShowRewardedAd("unit-r", {}, "ABCDEF0123456789");
        w.Run(1.0f);
        EXPECT_TRUE(w.IsVisible("AdProgressFill"));
        EXPECT_EQ(w.Sdk().LastCustomData(), "ABCDEF0123456789");
        if (closeEarly) {
            ASSERT_TRUE(w.Click("AdCloseButton"));
        }
        // With the second already played this makes 5 s, enough for the full ad to end. In the
        // early-close case it also shows that no reward arrives late.
        w.Run(4.0f);
        w.Step(2);
        const auto rewards = std::count(h.events.begin(), h.events.end(), "reward");
        EXPECT_EQ(rewards, closeEarly ? 0 : 1) << closeEarly;
        // "hidden" is last in both cases, so a reward that is granted comes before the ad is
        // reported hidden.
        EXPECT_EQ(h.events.back(), "hidden") << closeEarly;
        EXPECT_EQ(w.Count("rewarded", "rewarded"), closeEarly ? 0u : 1u);
        const auto shown = w.Ads("rewarded", "shown");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]["custom_data"], "ABCDEF0123456789");
    }
}

TEST(AdsSdk, AVideoStopsWhileTheWindowIsNotFocused) {
    AdsTestWorld w;
    Heard h;
    h.Listen(w.Sdk().Rewarded);
    w.Sdk().LoadRewardedAd("unit-r");
    w.Run(0.2f);
    w.Sdk().ShowRewardedAd("unit-r");
    w.Run(1.0f);
    w.world->PostFocus(false);
    // Ten seconds is far more than the ad has left, since 3.5 s with focus finish it below. If
    // time away counted, the reward would already have been given.
    w.Run(10.0f);
    EXPECT_TRUE(w.Sdk().IsShowingFullscreen()) << "no progress while away";
    EXPECT_EQ(std::count(h.events.begin(), h.events.end(), "reward"), 0);
    w.world->PostFocus(true);
    w.Run(3.5f);
    w.Step(2);
    EXPECT_EQ(std::count(h.events.begin(), h.events.end(), "reward"), 1);
    EXPECT_FALSE(w.Sdk().IsShowingFullscreen());
}

TEST(AdsSdk, ShowsThatCannotPlayFailToDisplay) {
    // Not loaded; a staged display failure; a second show while one is on screen.
    {
        AdsTestWorld w;
        Heard h;
        h.Listen(w.Sdk().Rewarded);
        w.Sdk().ShowRewardedAd("unit-r");
        w.Step(2);
        EXPECT_EQ(h.events, std::vector<std::string>{"display_failed"});
        EXPECT_FALSE(w.Sdk().IsShowingFullscreen());
    }
    {
        auto s = QuickSettings();
        // A rate of 1 fails every show, so the load succeeds and the failure can only come from
        // the display.
        s.interstitial.showFailureRate = 1;
        AdsTestWorld w(s);
        Heard h;
        h.Listen(w.Sdk().Interstitial);
        w.Sdk().LoadInterstitial("unit-i");
        w.Run(0.2f);
        w.Sdk().ShowInterstitial("unit-i");
        w.Step(2);
        EXPECT_EQ(h.events, (std::vector<std::string>{"loaded", "display_failed"}));
        EXPECT_FALSE(w.Sdk().IsInterstitialReady("unit-i")) << "a failed ad is spent";
        // Nothing was displayed, so analytics must not hear of an impression either.
        EXPECT_TRUE(w.AnalyticsEvents("ad_impression").empty());
    }
    {
        AdsTestWorld w;
        // Each format gets its own listener, so the failure can be pinned on the rewarded ad and
        // not on the interstitial already on screen.
        Heard hi, hr;
        hi.Listen(w.Sdk().Interstitial);
        hr.Listen(w.Sdk().Rewarded);
        w.Sdk().LoadInterstitial("unit-i");
        w.Sdk().LoadRewardedAd("unit-r");
        w.Run(0.2f);
        w.Sdk().ShowInterstitial("unit-i");
        w.Step();
        w.Sdk().ShowRewardedAd("unit-r");
        w.Step(2);
        EXPECT_EQ(hr.events.back(), "display_failed");
        // The refused show must leave the ad on screen untouched.
        EXPECT_EQ(w.Sdk().FullscreenFormat(), AdsSdk::Format::Interstitial);
    }
}

TEST(AdsSdk, RevenueFollowsTheScriptedSeriesThenTheFormatsRate) {
    auto s = QuickSettings();
    // Two scripted amounts for three shows: the first pays 0.02, the second 0.005, and the third,
    // with the series used up, falls back to 0.011.
    s.interstitial.revenueSeries = {0.02, 0.005};
    s.interstitial.revenue = 0.011;
    s.networkName = "Staged";
    AdsTestWorld w(s);
    Heard h;
    h.Listen(w.Sdk().Interstitial);
    for (int i = 0; i < 3; ++i) {
        w.Sdk().LoadInterstitial("unit-i");
        w.Run(0.2f);
        w.Sdk().ShowInterstitial("unit-i");
        // Four seconds let the ad finish before the next round. A show over another fullscreen ad
        // fails to display, and the third revenue would be missing.
        w.Run(4);
    }
    ASSERT_EQ(h.revenue.size(), 3u);
    EXPECT_DOUBLE_EQ(h.revenue[0].revenue, 0.02);
    EXPECT_DOUBLE_EQ(h.revenue[1].revenue, 0.005);
    EXPECT_DOUBLE_EQ(h.revenue[2].revenue, 0.011);
    EXPECT_EQ(h.revenue[0].adUnitIdentifier, "unit-i");
    EXPECT_EQ(h.revenue[0].adFormat, "INTER");
    EXPECT_EQ(h.revenue[0].networkName, "Staged");
    EXPECT_EQ(h.revenue[0].revenuePrecision, "exact");
    const auto journalled = w.Ads("interstitial", "revenue");
    ASSERT_EQ(journalled.size(), 3u);
    EXPECT_DOUBLE_EQ(journalled[1]["revenue"].get<double>(), 0.005);
}

TEST(AdsSdk, BannerSitsAtTheBottomCentreAndPaysWhenShown) {
    AdsTestWorld w;
    Heard h;
    h.Listen(w.Sdk().Banner);
    w.Sdk().CreateBanner("unit-b", AdsSdk::BannerPosition::BottomCenter);
    w.Sdk().ShowBanner("unit-b");  // before it loaded: it appears when it does
    // Asking for the banner is not enough to count as showing; that waits for the load.
    EXPECT_FALSE(w.Sdk().IsBannerShowing());
    w.Run(0.5f);
    ASSERT_TRUE(w.Sdk().IsBannerShowing());
    const auto found = UI::UIQuery::FindVisible(*w.world, "AdBannerButton");
    ASSERT_TRUE(found);
    EXPECT_NEAR(found->screenCenter.x, 270, 1);
    EXPECT_GT(found->screenCenter.y, 900) << "bottom of a 960-high screen (y down)";
    EXPECT_TRUE(w.Click("AdBannerButton"));
    w.Sdk().HideBanner("unit-b");
    w.Step();
    EXPECT_FALSE(w.IsVisible("AdBannerButton"));
    // The early ShowBanner and the later load add up to one appearance, so revenue is paid once.
    EXPECT_EQ(std::count(h.events.begin(), h.events.end(), "revenue"), 1);
    EXPECT_EQ(std::count(h.events.begin(), h.events.end(), "clicked"), 1);
}

TEST(AdsSettings, ReadsTheFileAndKeepsSaneDefaultsForBadInput) {
    // The process id in the name keeps test processes that run side by side out of each other's
    // files.
    const auto dir = std::filesystem::temp_directory_path() / ("coverun-ads-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, closed at the end of its statement, so the text is on disk before
    // Load opens the returned path.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    };
    Engine::LogCapture log;
    // The rewarded values are all valid and must be taken as they are. Each interstitial value is
    // bad in its own way: 7 is above the range of a rate and becomes 1, -3 is below zero and
    // becomes 0, and "x" is not a number, so the default stays and a warning is logged.
    const auto good = AdsSettings::Load(write("good.json", R"({"seed":9,"rewarded":{"fill_rate":0.25,"load_latency":2,
        "revenue_series":[0.5,0.1],"reward_event":"twice"},"interstitial":{"fill_rate":7,"duration":-3,"show_failure_rate":"x"}})"));
    EXPECT_EQ(good.seed, 9u);
    EXPECT_DOUBLE_EQ(good.rewarded.fillRate, 0.25);
    EXPECT_FLOAT_EQ(good.rewarded.loadLatency, 2);
    EXPECT_EQ(good.rewarded.revenueSeries, (std::vector<double>{0.5, 0.1}));
    EXPECT_EQ(good.rewarded.rewardEvent, "twice");
    EXPECT_DOUBLE_EQ(good.interstitial.fillRate, 1.0) << "clamped";
    EXPECT_FLOAT_EQ(good.interstitial.duration, 0) << "clamped";
    EXPECT_DOUBLE_EQ(good.interstitial.showFailureRate, 0) << "wrong type keeps the default";
    EXPECT_TRUE(log.ContainsFragment("\"show_failure_rate\" has the wrong type"));

    const AdsSettings defaults;
    // Text that is not JSON and JSON that is an array instead of an object both end in the
    // defaults, without an exception.
    for (const char* text : {"{not json", "[1,2]", ""}) {
        const auto s = AdsSettings::Load(write("bad.json", text));
        EXPECT_DOUBLE_EQ(s.rewarded.fillRate, defaults.rewarded.fillRate) << text;
        EXPECT_FLOAT_EQ(s.rewarded.duration, defaults.rewarded.duration) << text;
    }
    const auto missing = AdsSettings::Load(dir / "absent.json");
    EXPECT_DOUBLE_EQ(missing.interstitial.revenue, defaults.interstitial.revenue);
    EXPECT_TRUE(log.ContainsFragment("cannot read"));
    std::filesystem::remove_all(dir);
}

TEST(AdsSettings, TheShippedFileLoadsCleanly) {
    Engine::LogCapture log;
    const auto s = AdsSettings::Load(std::filesystem::path(COVERUN_DATA_DIR) / "ads_sdk.json");
    // The reader warns about a file it cannot read and about values of the wrong type, so an empty
    // log shows that the shipped file was found and raised no such warning. The two numbers below
    // must be changed together with that file.
    EXPECT_EQ(log.Entries().size(), 0u);
    EXPECT_FLOAT_EQ(s.rewarded.duration, 15);
    EXPECT_FLOAT_EQ(s.interstitial.closeAfter, 2);
}

}  // namespace
}  // namespace Platform::Packages
