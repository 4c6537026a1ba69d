// AdsManager against the real test SDK: start, retries, rewarded outcomes under staged faults,
// and the paid impressions reaching the analytics service.
#include <gtest/gtest.h>

#include "Brio/Scripts/AdsBreak.h"
#include "Brio/Scripts/AdsManager.h"
#include "Platform/Engine/GameObject.h"
#include "Support/AdsTestWorld.h"

namespace Brio {
namespace {

using AdsTest::AdsTestWorld;
using AdsTest::QuickSettings;
using Platform::Engine::GameObject;

// A world with the ads manager alone: no configuration, hub or alert objects are added here.
// Creating the manager and starting the SDK are separate steps, so a test can make calls before or
// without Start().
class AdsManagerWorld : public AdsTestWorld {
public:
    explicit AdsManagerWorld(Platform::Packages::AdsSettings s = QuickSettings()) : AdsTestWorld(std::move(s)) {
        ads = GameObject::Create("AdsManager")->AddComponent<AdsManager>();
        Step();
    }
    // Passes the interstitial, banner and rewarded units in that order, then runs half a second so
    // that the first loads can finish. Tests that are about the time before loading call
    // Initialize themselves.
    void Start() {
        ads->Initialize("3f9a1c7e5b2d4e68", "a1b2c3d4e5f60718", "7c0de5f1a9b83e42", InterstitialLogicType::OnLevelStart);
        Run(0.5f);
    }
    // Asks for a rewarded video; the outcomes heard are appended to `outcomes`.
    void AskRewarded(std::vector<bool>& outcomes) {
        // The callback keeps a reference to the vector, which must therefore outlive the request.
        // Appending rather than assigning lets a test see an answer that is given twice.
        ads->ShowRewardedVideoAdAfterDelay("0123456789ABCDEF", 0.5f, [&outcomes](bool ok) { outcomes.push_back(ok); });
    }
    AdsManager* ads = nullptr;
};

// Each log line must appear exactly once, so one interstitial and one rewarded video are requested
// and loaded, with no repeated request. The banner stays hidden until it is asked for.
TEST(AdsManager, StartsTheSdkAndKeepsOneOfEachLoaded) {
    AdsManagerWorld w;
    w.Start();
    for (const char* line : {"--> adUnitInterstitialId: 3f9a1c7e5b2d4e68", "--> adUnitBannerId: a1b2c3d4e5f60718",
                             "--> adUnitRewardedId: 7c0de5f1a9b83e42", "--> LoadInterstitial()", "--> LoadRewardedAd()",
                             "--> OnInterstitialLoadedEvent()", "--> OnRewardedAdLoadedEvent()"}) {
        EXPECT_EQ(w.log.Count(line), 1) << line;
    }
    EXPECT_FALSE(w.Sdk().UserId().has_value()) << "no hub identity: no user id";
    EXPECT_TRUE(w.ads->IsRewardedVideoAdReady());
    ASSERT_TRUE(w.ads->loadedRewardedAdInfo);
    EXPECT_EQ(w.ads->loadedRewardedAdInfo->AdUnitIdentifier, "7c0de5f1a9b83e42");
    EXPECT_FALSE(w.Sdk().IsBannerShowing());
    w.ads->ShowBannerAd();
    w.Step();
    EXPECT_TRUE(w.IsVisible("AdBannerButton"));
    w.ads->HideBannerAd();
    w.Step();
    EXPECT_FALSE(w.IsVisible("AdBannerButton"));
}

// The request comes straight after Initialize, with no time run in between, so the manager has to
// remember it until the banner has loaded. One paid impression shows that it was displayed once.
TEST(AdsManager, ABannerAskedForBeforeTheSdkStartedAppearsOnceItLoads) {
    AdsManagerWorld w;
    w.ads->Initialize("3f9a1c7e5b2d4e68", "a1b2c3d4e5f60718", "7c0de5f1a9b83e42", InterstitialLogicType::OnLevelStart);
    w.ads->ShowBannerAd();
    w.Run(1);
    EXPECT_TRUE(w.IsVisible("AdBannerButton"));
    EXPECT_EQ(w.Count("banner", "revenue"), 1u);
}

TEST(AdsManager, WithoutUnitsTheBannerCallsDoNothing) {
    AdsManagerWorld w;
    w.ads->Initialize("", "", "", InterstitialLogicType::OnLevelStart);
    w.Run(0.5f);
    w.ads->ShowBannerAd();
    w.Run(0.5f);
    EXPECT_FALSE(w.Sdk().IsBannerShowing());
    EXPECT_FALSE(w.ads->IsRewardedVideoAdReady());
}

// Times between load requests of one format in a run with no fill at all.
std::vector<double> RequestGaps(const AdsTestWorld& w, const std::string& format) {
    // Pairs each request with the one before it, so n requests give n - 1 gaps, and fewer than two
    // give none. Callers check the size before they index.
    std::vector<double> gaps;
    const auto requests = w.Ads(format, "requested");
    for (std::size_t i = 1; i < requests.size(); ++i) gaps.push_back(requests[i]["t"].get<double>() - requests[i - 1]["t"].get<double>());
    return gaps;
}

// Load latency is set to 0 so that the time between two requests is the retry delay and nothing
// else.
TEST(AdsManager, FailedLoadsRetryWithGrowingCappedDelaysPerFormat) {
    auto s = QuickSettings();
    s.interstitial.fillRate = 0;
    s.rewarded.fillRate = 0;
    s.interstitial.loadLatency = 0;
    s.rewarded.loadLatency = 0;
    AdsManagerWorld w(s);
    w.Start();
    // Twenty failures in a row: 2, 4, 8, 16, 32, then 64 s for every later one.
    w.RunUntil([&] { return w.Count("interstitial", "load_failed") >= 20; }, 1200);
    // Twenty failures have nineteen gaps between them. Those add up to 62 s for the first five and
    // 14 times 64 s for the rest, 958 s in all, which fits in the 1200 s limit.
    const auto gaps = RequestGaps(w, "interstitial");
    ASSERT_GE(gaps.size(), 19u);
    for (std::size_t i = 0; i < 19; ++i) {
        // Gap 0 follows the first failure, so it is compared with the delay of attempt 1, which is
        // 2 s.
        const double expected = AdsManager::RetryDelaySeconds(static_cast<int>(i) + 1);
        EXPECT_NEAR(gaps[i], expected, 0.1) << "retry " << i + 1;
    }
    EXPECT_EQ(AdsManager::RetryDelaySeconds(1), 2);
    EXPECT_EQ(AdsManager::RetryDelaySeconds(5), 32);
    EXPECT_EQ(AdsManager::RetryDelaySeconds(6), 64);
    // A very large attempt number must stop at the cap; doubling it that often would overflow.
    EXPECT_EQ(AdsManager::RetryDelaySeconds(1000000), 64);
    EXPECT_GE(w.ads->retryAttempt, 20);
    EXPECT_GE(w.ads->rewardedRetryAttempt, 20) << "rewarded counts on its own";

    // A fill resets the count: the next failure waits 2 s again.
    auto fill = s;
    fill.interstitial.fillRate = 1;
    w.Sdk().ApplySettings(fill);
    // The retry already pending can be up to 64 s away, so the wait allows a little more than
    // that.
    w.RunUntil([&] { return w.ads->retryAttempt == 0; }, 70);
    EXPECT_EQ(w.ads->retryAttempt, 0);
    EXPECT_GE(w.ads->rewardedRetryAttempt, 20);
    w.Sdk().ApplySettings(s);
    // Drops the earlier requests, so the first gap measured below lies between the reload after
    // the close and its first retry.
    w.journal.clear();
    w.ads->Invoke("ShowInterstitialAds", 0);  // plays the loaded one; its close reloads into no fill
    // The first stretch covers the ad, its close and the failed reload; the second is long enough
    // for a 2 s retry but not for a longer one.
    w.Run(4.0f + 0.2f);
    w.Run(2.5f);
    const auto again = RequestGaps(w, "interstitial");
    ASSERT_GE(again.size(), 1u);
    EXPECT_NEAR(again[0], 2.0, 0.1);
}

// The outcome is settled when the video closes. A reward heard before that gives true, and hearing
// it twice still gives one answer. One that arrives after the close, or not at all, gives false.
TEST(AdsManager, RewardedOutcomesReachTheCallerOnce) {
    struct Case {
        const char* name;
        const char* rewardEvent;
        bool closeEarly;
        bool expected;
    };
    for (Case c : {Case{"watched", "on_complete", false, true}, Case{"closed early", "on_complete", true, false},
                   Case{"reward twice", "twice", false, true}, Case{"reward after close", "after_close", false, false},
                   Case{"no reward event", "never", false, false}}) {
        auto s = QuickSettings();
        s.rewarded.rewardEvent = c.rewardEvent;
        AdsManagerWorld w(s);
        w.Start();
        // For an early close the automatic one is turned off, so that the click on the button is
        // what ends the video. The switch is static and is set back further down.
        Platform::Packages::AdsSdk::SetAutoClose(!c.closeEarly);
        std::vector<bool> outcomes;
        w.AskRewarded(outcomes);
        // 0.45 s is just before the requested delay of 0.5 s, and the next 0.1 s passes it.
        w.Run(0.45f);
        EXPECT_FALSE(w.Sdk().IsShowingFullscreen()) << c.name << ": shown after its 0.5 s";
        w.Run(0.1f);
        EXPECT_TRUE(w.Sdk().IsShowingFullscreen()) << c.name;
        if (c.closeEarly) {
            w.Run(1);
            EXPECT_TRUE(w.Click("AdCloseButton")) << c.name;
        }
        w.Run(6);
        ASSERT_EQ(outcomes, std::vector<bool>{c.expected}) << c.name;
        EXPECT_EQ(w.Sdk().LastCustomData(), "0123456789ABCDEF");
        EXPECT_FALSE(w.ads->hasReward) << c.name << ": a late reward is not kept for the next video";
        EXPECT_FALSE(w.ads->IsRewardedShowPending()) << c.name;
        // The next video is loaded again and pays only for itself.
        EXPECT_TRUE(w.ads->IsRewardedVideoAdReady()) << c.name;
        Platform::Packages::AdsSdk::SetAutoClose(true);
        if (std::string(c.rewardEvent) == "after_close") {
            // The next video is set to give no reward of its own, so a true answer could only have
            // come from the late reward of the video before.
            w.Sdk().ApplySettings([] {
                auto n = QuickSettings();
                n.rewarded.rewardEvent = "never";
                return n;
            }());
            w.Run(0.5f);
            w.AskRewarded(outcomes);
            w.Run(6);
            EXPECT_EQ(outcomes, (std::vector<bool>{false, false})) << "the stray reward paid nothing";
        }
    }
}

// Covers the three ways a request ends without a reward of its own: nothing loaded, a failed
// display, and another request in progress. Each has to answer, since the caller may be waiting on
// the callback.
TEST(AdsManager, ARewardedRequestThatCannotPlayAnswersFalse) {
    // Nothing ready: false at once and nothing is shown.
    {
        auto s = QuickSettings();
        s.rewarded.fillRate = 0;
        AdsManagerWorld w(s);
        w.Start();
        std::vector<bool> outcomes;
        w.AskRewarded(outcomes);
        EXPECT_EQ(outcomes, std::vector<bool>{false}) << "answered before the call returns";
        // Runs past the half-second delay to make sure that the immediate answer is not followed
        // by a second one.
        w.Run(2);
        EXPECT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(w.Count("rewarded", "shown"), 0u);
        EXPECT_EQ(w.Count("rewarded", "show_failed"), 0u) << "the SDK was not asked";
    }
    // A display failure: false, and the unit loads again.
    {
        auto s = QuickSettings();
        s.rewarded.showFailureRate = 1;
        AdsManagerWorld w(s);
        w.Start();
        std::vector<bool> outcomes;
        w.AskRewarded(outcomes);
        w.Run(1);
        EXPECT_EQ(outcomes, std::vector<bool>{false});
        EXPECT_EQ(w.log.Count("--> OnRewardedAdFailedToDisplayEvent()"), 1);
        EXPECT_TRUE(w.ads->IsRewardedVideoAdReady());
    }
    // A second request while one is under way does not take over the first.
    {
        AdsManagerWorld w;
        w.Start();
        std::vector<bool> first, second;
        w.AskRewarded(first);
        // One second is past the delay, so the first video is already playing when the second
        // request arrives. It is refused at once, and the first keeps its callback and its
        // outcome.
        w.Run(1);
        w.ads->ShowRewardedVideoAdAfterDelay("FFFFFFFFFFFFFFFF", 0.5f, [&](bool ok) { second.push_back(ok); });
        EXPECT_EQ(second, std::vector<bool>{false});
        w.Run(6);
        EXPECT_EQ(first, std::vector<bool>{true});
        EXPECT_EQ(second, std::vector<bool>{false});
        EXPECT_EQ(w.Count("rewarded", "shown"), 1u);
    }
}

// Plays a banner, an interstitial and a rewarded video one after another, because the check on the
// formats also depends on their order.
TEST(AdsManager, EveryPaidImpressionIsReportedOnce) {
    AdsManagerWorld w;
    w.Start();
    w.ads->ShowBannerAd();
    w.Step(2);
    w.ads->Invoke("ShowInterstitialAds", 0);
    w.Run(4);
    std::vector<bool> outcomes;
    w.AskRewarded(outcomes);
    w.Run(6);
    const auto events = w.AnalyticsEvents("ad_impression");
    ASSERT_EQ(events.size(), 3u);
    std::vector<std::string> formats;
    for (const auto& e : events) {
        const auto& p = e["params"];
        ASSERT_EQ(p.size(), 6u);
        const std::vector<std::string> names{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value", "currency"};
        // The parameters are compared by position, so a change in their order fails here even if
        // all the names are still present.
        for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(p[i]["name"], names[i]);
        EXPECT_EQ(p[0]["string_value"], "AppLovin");
        EXPECT_EQ(p[1]["string_value"], "TestNetwork");
        EXPECT_TRUE(p[4].contains("double_value"));
        EXPECT_EQ(p[5]["string_value"], "USD");
        formats.push_back(p[3]["string_value"]);
    }
    EXPECT_EQ(formats, (std::vector<std::string>{"BANNER", "INTER", "REWARDED"}));
    // The empty format counts the revenue records of all formats together, and their number has to
    // match the three analytics events.
    EXPECT_EQ(w.Count("", "revenue"), 3u);
    EXPECT_EQ(w.log.Count("--> ShowInterstitialAds()"), 1);
}

// The first manager stays the instance. The later one removes its whole GameObject, not just the
// component, so the lookup by name finds nothing after a step.
TEST(AdsManager, ADuplicateDestroysItself) {
    AdsManagerWorld w;
    GameObject* second = GameObject::Create("AdsManager2");
    second->AddComponent<AdsManager>();
    w.Step();
    EXPECT_EQ(AdsManager::instance(), w.ads);
    EXPECT_EQ(GameObject::Find("AdsManager2"), nullptr);
}

TEST(AdsBreakOverlay, ShowsACardThatTakesThePressesAndHides) {
    AdsTestWorld w;
    EXPECT_FALSE(::AdsBreak::IsShown());
    ::AdsBreak::Show();
    w.Step();
    EXPECT_TRUE(::AdsBreak::IsShown());
    EXPECT_TRUE(w.IsVisible("AdsBreakTitle"));
    // The backdrop must accept raycasts: it is what catches presses during the break and keeps
    // them from the screen below.
    const auto found = Platform::UI::UIQuery::FindVisible(*w.world, "AdsBreakBackdrop");
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->raycastable);
    ::AdsBreak::Hide();
    w.Step();
    EXPECT_FALSE(w.IsVisible("AdsBreakTitle"));
}

}  // namespace
}  // namespace Brio
