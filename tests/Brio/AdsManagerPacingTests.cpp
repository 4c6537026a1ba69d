// Interstitial pacing against the real test SDK, the real preferences file in a temporary
// directory, the real desktop hub store (SQLite) and the remote configuration service, with the
// wall clock under the test's control: the permission rules, the alert rule, the revenue drop
// that starts an on-fire period, the lift, the scheduled mode and stored keys holding garbage.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "Brio/Scripts/AdsBreak.h"
#include "Brio/Scripts/AdsManager.h"
#include "Brio/Scripts/InterstitialPacing.h"
#include "Brio/Scripts/ConfigurationManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Brio/Scripts/OnFireAlert.h"
#include "Platform/AndroidBridge/Desktop/ContentProviderHelper.h"
#include "Platform/AndroidBridge/Desktop/DesktopJavaRuntime.h"
#include "Platform/AndroidBridge/Desktop/HubStore.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Packages/RemoteConfig.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/UI/Canvas.h"
#include "Support/AdsTestWorld.h"

namespace Brio {
namespace {

using AdsTest::AdsTestWorld;
using AdsTest::Json;
using AdsTest::QuickSettings;
using Platform::AndroidBridge::Desktop::ContentProviderHelper;
using Platform::AndroidBridge::Desktop::DesktopJavaRuntime;
using Platform::AndroidBridge::Desktop::HubStore;
using Platform::Engine::GameObject;
using Platform::Packages::RemoteConfig;
using Platform::Prefs::Prefs;

// The constructor sets this bundle as the package identifier, so a fire set under kUs counts as
// this game's own and lifts its pause, while a fire under kOther is one the alert can promote.
constexpr const char* kUs = "com.ferrox.coverun";
constexpr const char* kOther = "com.ferrox.troopblaster";
// Wall-clock results in the tests are offsets from this value: a 600 s pause begun at the start is
// stored as the text "1800000600".
constexpr std::int64_t kStart = 1'800'000'000;  // Unix seconds when each test begins

// The pacing rules handed to the remote configuration. The defaults suit most tests: a 30 s gap, a
// drop factor of 3, more than 1 interstitial shown before a period may start, a 600 s pause for
// this game and an 1800 s fire for the promoted one. A test overrides the fields it depends on.
struct Rules {
    bool enabled = true;
    float delay = 30;
    double dropMultiplier = 3;
    int minBeforeDrop = 1;
    int disablePeriod = 600;
    int fireperiod = 1800;
    int cycle = 3600;
    bool alertEnabled = true;
    int alertSkip = 1;

    // Renders the rules as JSON text, because Configure stores the whole document as one string
    // value under "ad_setup".
    std::string AdSetup() const {
        return Json{{"Is inter before level enabled", enabled},   {"Inter interval", delay},
                    {"Inter CPM drop multiplier", dropMultiplier}, {"Min inter number before CPM", minBeforeDrop},
                    {"Inter shutdown period", disablePeriod},     {"Game on fire period", fireperiod},
                    {"Game shutdown period", cycle},              {"On fire alert enabled", alertEnabled},
                    {"On fire alert spot skip counter", alertSkip}}
            .dump();
    }
};

// The wall clock behind both the pacing code and the hub helper. It is a namespace variable so
// that captureless lambdas can read it at call time. Run and Step advance engine time but leave
// this alone, so a test that plays three interstitials is still at kStart unless it moves the
// clock itself.
std::int64_t g_now = kStart;

// The managers of the start-up scene over a hub store that lists this game and one other.
class PacingWorld : public AdsTestWorld {
public:
    // Clocks, preferences, remote configuration, bundle identifier and hub list are in place
    // before the first manager is created, so no manager starts on another test's state. The ad
    // settings go to the base class first, since Initialize at the end already loads ads under
    // them. The constructor also resets g_now, so a test has to set its own time after building
    // the world.
    explicit PacingWorld(Platform::Packages::AdsSettings s = QuickSettings(), bool withConfig = true, Rules setup = {})
        : AdsTestWorld(std::move(s)) {
        g_now = kStart;
        // Both clocks read the same g_now, which keeps pause ends written by the pacing code and
        // fire ends kept by the hub comparable to the second.
        InterstitialPacing::SetClock([] { return std::chrono::system_clock::time_point(std::chrono::seconds(g_now)); });
        ContentProviderHelper::SetClock([] { return static_cast<double>(g_now); });
        // The runtime is a singleton, so a class taken away by the unreachable-hub test must be
        // back before another world is built.
        DesktopJavaRuntime::Instance().RestoreBuildClasses();
        // The preferences are static state: the reset drops values held from an earlier directory
        // before this world's directory is opened.
        Prefs::ResetForTests();
        Prefs::Open(dir);
        RemoteConfig::Instance().ResetForTests();
        RemoteConfig::Instance().SetStateFile(dir / "remote_config_state.json");
        // No document at all: nothing activated and no in-app defaults.
        if (withConfig) Configure(setup);
        else RemoteConfig::Instance().SetDefaults({});
        Platform::Application::BuildSettings::Set("package_identifier", kUs);
        {
            // The inner scope destroys this store, and with it its hold on the database, before
            // the managers are created.
            HubStore store = Hub();
            store.ImportGames(HubStore::ParseGameList(std::string(R"([{"bundle":")") + kUs + R"("},{"bundle":")" + kOther + R"("}])"));
        }
        GameObject::Create("ConfigurationManager")->AddComponent<ConfigurationManager>();
        GameObject::Create("HubloDataManager")->AddComponent<HubloDataManager>();
        ads = GameObject::Create("AdsManager")->AddComponent<AdsManager>();
        ::AdsBreak::Build();
        // The canvas is added disabled, and before the alert component, so the alert starts out
        // hidden and its IsShown() changes with the occasions a test plays.
        GameObject* alertObject = GameObject::Create(OnFireAlert::OBJECT_NAME);
        alertObject->AddComponent<Platform::UI::Canvas>()->SetEnabled(false);
        alertObject->AddComponent<OnFireAlert>();
        Step();
        // Starts in the level-start mode, where closing an interstitial schedules nothing. The
        // scheduled-mode test switches interstitialLogicType afterwards. The half second that
        // follows gives the first ads time to load.
        ads->Initialize("3f9a1c7e5b2d4e68", "a1b2c3d4e5f60718", "7c0de5f1a9b83e42", InterstitialLogicType::OnLevelStart);
        Run(0.5f);
    }
    // Undoes the process-wide state set up by the constructor, so that a later test in the same
    // binary inherits neither the clock nor the configuration. It runs before the base class's
    // destructor.
    ~PacingWorld() {
        InterstitialPacing::SetClock(nullptr);
        ContentProviderHelper::SetClock(nullptr);
        RemoteConfig::Instance().ResetForTests();
        Prefs::ResetForTests();
        DesktopJavaRuntime::Instance().RestoreBuildClasses();
    }

    // Supplies both documents as in-app defaults, so nothing has to be fetched. "ad_setup" and
    // "apps" are each a string holding JSON, and the apps list gives titles to the same two
    // bundles that the hub lists.
    static void Configure(const Rules& setup) {
        const std::string apps = std::string(R"([{"bundle":")") + kUs + R"(","title":"Cove Run"},{"bundle":")" + kOther + R"(","title":"Troop Blaster"}])";
        RemoteConfig::Instance().SetDefaults({{"ad_setup", setup.AdSetup()}, {"apps", apps}});
    }
    // Opens a new store on the same file at each call. In a statement such as w.Hub().SetFire(...)
    // the temporary store is destroyed at the semicolon, so the test keeps no connection open
    // while the game code uses the hub.
    HubStore Hub() const { return HubStore(dir / "hub.sqlite3", HubStore::Access::Create, HubStore::TOOL_BUSY_TIMEOUT); }

    // The journal's occasion records, in order.
    std::vector<Json> Occasions() const {
        std::vector<Json> out;
        // The default passed to value() lets records without an "event" key pass by instead of
        // throwing.
        for (const Json& j : journal) {
            if (j.value("event", "") == "interstitial_occasion") out.push_back(j);
        }
        return out;
    }
    // Offers one occasion and returns the record it added to the journal. The count before and
    // after must differ by exactly one; with none or several added the result is a null Json, so
    // an older record is not mistaken for the new one.
    Json Occasion() {
        const std::size_t before = Occasions().size();
        ads->ShowInterstitialAdsIfNeeded();
        const auto all = Occasions();
        return all.size() == before + 1 ? all.back() : Json();
    }
    // Joins outcome and reason into one text such as "skipped/gap", so a single comparison checks
    // both. A record lacking one of the keys shows "?" in its place. The call is a real occasion:
    // it can start a break, raise the alert and move the counters.
    std::string Decision() {
        const Json j = Occasion();
        return j.value("decision", "?") + "/" + j.value("reason", "?");
    }
    // Plays one occasion's interstitial to its close (break, show, close, reload).
    void PlayInterstitial() {
        // The break has to be run through first: while it lasts nothing is fullscreen yet, so
        // waiting straight away for the fullscreen ad to end would return at once. The last 0.3 s
        // lets the next interstitial load, or the following occasion would find none ready.
        ads->ShowInterstitialAdsIfNeeded();
        Run(AdsManager::AD_BREAK_SECONDS + 0.1f);
        RunUntil([&] { return !Sdk().IsShowingFullscreen(); }, 10);
        Run(0.3f);
    }

    // Belongs to its GameObject; the world only points to it.
    AdsManager* ads = nullptr;
};

// Builds a close time relative to the pacing code's own local time, so g_now must already have its
// final value when this is called. The cast turns fractional seconds into the system clock's
// ticks.
AdsManager::DateTime SecondsAgo(double seconds) {
    return InterstitialPacing::LocalNow() - std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
}

// Each case gets a fresh world, sets the close times and the pause key directly, and checks the
// one decision that follows. The table pins the edges: a gap of 30 s is over at exactly 30, and a
// pause until 1000 still holds at 999 but is over at 1000.
TEST(AdsManagerPacing, PermissionRules) {
    struct Case {
        const char* name;
        double interstitialClosedAgo;  // < 0: never
        double rewardedClosedAgo;
        const char* pauseKey;  // nullptr: absent
        std::int64_t now;      // offset from kStart
        const char* expected;
    };
    // In the second rewarded case the interstitial closed 40 s ago, so its own gap is long over
    // and the result rests on the rewarded video's 30 s.
    const Case cases[] = {
        {"nothing closed yet", -1, -1, nullptr, 0, "shown/allowed"},
        {"interstitial closed 10 s ago, gap 30", 10, -1, nullptr, 0, "skipped/gap"},
        {"interstitial closed exactly 30 s ago", 30, -1, nullptr, 0, "shown/allowed"},
        {"interstitial closed 31 s ago", 31, -1, nullptr, 0, "shown/allowed"},
        {"rewarded closed 10 s ago", -1, 10, nullptr, 0, "skipped/rewarded_gap"},
        {"rewarded closed exactly 30 s ago", 40, 30, nullptr, 0, "shown/allowed"},
        {"pause key 1000 at 999", -1, -1, "1000", 999 - kStart, "skipped/paused"},
        {"pause key 1000 at 1000", -1, -1, "1000", 1000 - kStart, "shown/allowed"},
        {"pause key empty text", -1, -1, "", 0, "shown/allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PacingWorld w;
        // The offset can carry the clock far from kStart: with c.now = 999 - kStart the sum is
        // 999, which is compared with the stored pause of 1000. It is set before SecondsAgo, which
        // counts back from it.
        g_now = kStart + c.now;
        if (c.interstitialClosedAgo >= 0) w.ads->interstitialCloseDateTime = SecondsAgo(c.interstitialClosedAgo);
        if (c.rewardedClosedAgo >= 0) w.ads->rewardedVideoCloseDateTime = SecondsAgo(c.rewardedClosedAgo);
        if (c.pauseKey) Prefs::SetString(InterstitialPacing::NEXT_INTERSTITIAL_KEY, c.pauseKey);
        EXPECT_EQ(w.Decision(), c.expected);
        EXPECT_EQ(w.log.Count("--> ShowInterstitialAdsIfNeeded()"), 1);
    }
}

// Another game is on fire and five interstitials count as shown, which is above the usual minimum.
// With those conditions met, the missing alert can be put down to the configuration.
TEST(AdsManagerPacing, NoRemoteConfigurationMeansNoInterstitialAndNoAlert) {
    PacingWorld w(QuickSettings(), /*withConfig=*/false);
    w.Hub().SetFire(kOther, static_cast<double>(kStart + 1000), "hublo");
    w.ads->sessionInterstitialsShownCount = 5;
    EXPECT_EQ(w.Decision(), "skipped/disabled");
    EXPECT_EQ(w.log.Count("--> ShowOnFireGame()"), 0);
    EXPECT_FALSE(Prefs::HasKey(InterstitialPacing::ALERT_SHOW_COUNT_KEY)) << "the alert switch is off: nothing stored";
    // Four seconds outlast the break, so an interstitial queued in spite of the "disabled" answer
    // would have appeared by now.
    w.Run(4);
    EXPECT_EQ(w.Count("interstitial", "shown"), 0u);
}

// With a fill rate of 0 no load succeeds. The occasion must then stop before the break, since
// otherwise the player would sit through a countdown with no ad behind it.
TEST(AdsManagerPacing, AnUnloadedInterstitialIsNotOffered) {
    auto s = QuickSettings();
    s.interstitial.fillRate = 0;
    PacingWorld w(s);
    EXPECT_EQ(w.Decision(), "skipped/not_ready");
    EXPECT_FALSE(::AdsBreak::IsShown());
}

// Follows one interstitial from occasion to close, then checks that its close is what starts the
// next gap.
TEST(AdsManagerPacing, TheBreakRunsThreeSecondsThenTheInterstitialStarts) {
    PacingWorld w;
    EXPECT_EQ(w.Decision(), "shown/allowed");
    EXPECT_TRUE(::AdsBreak::IsShown());
    EXPECT_EQ(w.Decision(), "skipped/pending") << "a second occasion during the break queues no second show";
    // 2.9 s is just inside the break and the next 0.2 s brings it to 3.1 s, so the two checks
    // bracket the end at three seconds.
    w.Run(2.9f);
    EXPECT_TRUE(::AdsBreak::IsShown());
    EXPECT_FALSE(w.Sdk().IsShowingFullscreen());
    w.Run(0.2f);
    EXPECT_FALSE(::AdsBreak::IsShown());
    EXPECT_EQ(w.log.Count("--> ShowAdBreak()"), 1);
    EXPECT_EQ(w.log.Count("--> HideAdBreak()"), 1);
    EXPECT_EQ(w.log.Count("--> ShowInterstitialAds()"), 1);
    // The hand-over to the SDK takes a moment, so the fullscreen check comes two steps after the
    // break has gone.
    w.Step(2);
    EXPECT_TRUE(w.Sdk().IsShowingFullscreen());
    // The stored count spans runs while the session count covers this run; one shown interstitial
    // raises both to 1.
    EXPECT_EQ(Prefs::GetInt(InterstitialPacing::INTERSTITIALS_COUNT_KEY), 1);
    EXPECT_EQ(w.ads->sessionInterstitialsShownCount, 1);
    w.RunUntil([&] { return !w.Sdk().IsShowingFullscreen(); }, 10);
    w.Run(0.3f);
    EXPECT_EQ(w.Decision(), "skipped/gap") << "the closed interstitial starts the gap";
    // Playing the ad took engine time but no wall time, so the gap stood at 0 s a line ago. Adding
    // 30 reaches the configured delay exactly.
    g_now += 30;
    EXPECT_EQ(w.Decision(), "shown/allowed");
}

// The overlay is decoration for the wait: with its object destroyed, the manager logs the absence
// and must still show the interstitial afterwards.
TEST(AdsManagerPacing, WithoutTheOverlayTheInterstitialStillFollows) {
    PacingWorld w;
    GameObject::Destroy(GameObject::FindIncludingInactive(::AdsBreak::OBJECT_NAME));
    w.Step();
    EXPECT_EQ(w.Decision(), "shown/allowed");
    EXPECT_EQ(w.log.Count("--> ShowAdBreak(): no \"AdsBreak\" canvas in the scene; the interstitial follows without it"), 1);
    w.Run(3.2f);
    EXPECT_EQ(w.Count("interstitial", "shown"), 1u);
}

// Revenues 0.010, 0.012, 0.004 with multiplier 3 and minimum 1; the hub answers false to every
// interstitial date (a period of the other game ended 10 s ago, the cycle is an hour).
TEST(AdsManagerPacing, ARevenueDropStartsAnOnFirePeriod) {
    // One row per way the third revenue can be judged. The first case has both a factor of 3 and
    // enough interstitials shown. The second has the same factor but too few shown. In the third
    // the factor is 0 / 0, which is NaN, and a comparison with NaN is false, so no drop is seen on
    // any of the three payments.
    struct Case {
        const char* name;
        std::vector<double> revenues;
        bool keepSessionCountAtOne;
        bool expectStart;
        const char* factorLine;
        int factorLines;
    };
    const Case cases[] = {
        {"after 3 interstitials", {0.010, 0.012, 0.004}, false, true, "--> OnInterstitialAdRevenuePaidEvent: factor - 3", 1},
        {"after only 1 interstitial", {0.010, 0.012, 0.004}, true, false, "--> OnInterstitialAdRevenuePaidEvent: factor - 3", 1},
        {"no revenue at all", {0, 0, 0}, false, false, "--> OnInterstitialAdRevenuePaidEvent: factor - NaN", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = QuickSettings();
        s.interstitial.revenueSeries = c.revenues;
        Rules setup;
        // No gap, because the three plays below all happen at the same wall-clock second.
        setup.delay = 0;
        PacingWorld w(s, true, setup);
        w.Hub().SetFire(kOther, static_cast<double>(kStart - 10), "hublo");
        // Odd starting values make the outcome visible: a period that starts resets both counters
        // to 0, and one that does not leaves the 7 in place.
        Prefs::SetInt(InterstitialPacing::ALERT_SHOW_COUNT_KEY, 7);
        Prefs::SetInt(InterstitialPacing::ALERT_SHOW_LAST_COUNT_KEY, 6);
        for (int i = 0; i < 3; ++i) {
            w.PlayInterstitial();
            // Each show raises the count from 0 back to 1, and 1 is not above the minimum of 1.
            // The drop is still computed and logged, yet must not start a period.
            if (c.keepSessionCountAtOne) w.ads->sessionInterstitialsShownCount = 0;
        }
        EXPECT_EQ(w.Count("interstitial", "shown"), 3u);
        // The hub refuses all three times, so a period that starts here comes from the drop: the
        // highest revenue is 0.012, and 0.012 / 0.004 = 3 reaches the multiplier of 3.
        EXPECT_EQ(w.log.Count("--> OnInterstitialAdRevenuePaidEvent: SetInterstitialDate: False"), 3);
        EXPECT_EQ(w.log.Count(c.factorLine), c.factorLines);
        // The wall clock has not moved since the start, so the ends are exact: 600 s for this
        // game's pause and 1800 s for the other game's fire.
        const std::string offLine = "--> SetNextGameOnFire() > nextInterstitialOffEndDate " + std::to_string(kStart + 600);
        const std::string fireLine = "--> SetNextGameOnFire() > nextGameOnFireEndDate " + std::to_string(kStart + 1800);
        EXPECT_EQ(w.log.Count(offLine), c.expectStart ? 1 : 0);
        EXPECT_EQ(w.log.Count(fireLine), c.expectStart ? 1 : 0);
        // The impressions are reported to analytics whether or not the revenue starts a period.
        EXPECT_EQ(w.AnalyticsEvents("ad_impression").size(), 3u);
        // The last fire is returned even when it is over, so in the cases without a start this is
        // still the "hublo" entry that ended 10 s ago.
        const auto fire = w.Hub().LastFire();
        ASSERT_TRUE(fire);
        if (c.expectStart) {
            EXPECT_EQ(w.log.Count("--> OnInterstitialAdRevenuePaidEvent: 0.012 - exact"), 1);
            // The maximum is set twice, by 0.010 and then by 0.012; the third, lower revenue
            // leaves it alone.
            EXPECT_EQ(w.log.Count("--> OnInterstitialAdRevenuePaidEvent: Set max value"), 2);
            EXPECT_DOUBLE_EQ(w.ads->maxRevenueInterstitial, 0.012);
            EXPECT_EQ(Prefs::GetString(InterstitialPacing::NEXT_INTERSTITIAL_KEY), std::to_string(kStart + 600));
            // The fallback of -1 tells a stored 0 from a missing key.
            EXPECT_EQ(Prefs::GetInt(InterstitialPacing::ALERT_SHOW_COUNT_KEY, -1), 0);
            EXPECT_EQ(Prefs::GetInt(InterstitialPacing::ALERT_SHOW_LAST_COUNT_KEY, -1), 0);
            EXPECT_EQ(fire->bundle, kOther) << "the hub moved the fire on";
            EXPECT_EQ(fire->setBy, kUs);
            EXPECT_EQ(fire->until, static_cast<double>(kStart + 1800));
            // The alert is considered ahead of this game's own pause: the reset counters call for
            // it at the first occasion, and the skip of 1 leaves the second to the pause.
            EXPECT_EQ(w.Decision(), "alert/alert_rule") << "the promoted game is advertised instead";
            EXPECT_EQ(w.Decision(), "skipped/paused") << "our interstitials rest now";
        } else {
            EXPECT_FALSE(Prefs::HasKey(InterstitialPacing::NEXT_INTERSTITIAL_KEY));
            EXPECT_EQ(Prefs::GetInt(InterstitialPacing::ALERT_SHOW_COUNT_KEY), 7);
            EXPECT_EQ(fire->setBy, "hublo");
        }
    }
}

// A hub that answers true while no game is on fire lets the next game on fire be chosen even
// without a drop, once the run has shown more than the minimum.
TEST(AdsManagerPacing, AHubThatAllowsItStartsAnOnFirePeriodWithoutADrop) {
    // The second revenue is higher than the first, so no drop can be involved; what starts the
    // period is the hub's answer together with a session count of 2, which is above the minimum of
    // 1.
    auto s = QuickSettings();
    s.interstitial.revenueSeries = {0.01, 0.02};
    Rules setup;
    setup.delay = 0;
    PacingWorld w(s, true, setup);
    w.PlayInterstitial();
    EXPECT_EQ(w.log.Count("--> OnInterstitialAdRevenuePaidEvent: SetInterstitialDate: True"), 1);
    EXPECT_FALSE(Prefs::HasKey(InterstitialPacing::NEXT_INTERSTITIAL_KEY)) << "1 shown is not above the minimum 1";
    w.PlayInterstitial();
    EXPECT_EQ(Prefs::GetString(InterstitialPacing::NEXT_INTERSTITIAL_KEY), std::to_string(kStart + 600));
    // The game chosen is the other one: the period pauses this game and promotes its neighbour.
    EXPECT_EQ(w.Hub().CurrentGameOnFire(static_cast<double>(kStart)), kOther);
}

// The hub's refusal and the revenue drop are separate triggers. Losing the hub takes away the
// alert and the first trigger, while the drop (0.012 / 0.004 = 3) still writes the pause.
TEST(AdsManagerPacing, AHubThatCannotBeReachedShowsNoAlertButADropStillPauses) {
    auto s = QuickSettings();
    s.interstitial.revenueSeries = {0.010, 0.012, 0.004};
    Rules setup;
    setup.delay = 0;
    // With no occasions to be skipped between alerts, the spacing rule cannot be what keeps the
    // alert away.
    setup.alertSkip = 0;
    PacingWorld w(s, true, setup);
    // Removed after the world is built, so the managers started normally and the hub goes missing
    // in mid-run. The world's destructor puts the class back.
    DesktopJavaRuntime::Instance().RemoveClass(ContentProviderHelper::CLASS_NAME);
    for (int i = 0; i < 3; ++i) w.PlayInterstitial();
    EXPECT_EQ(w.log.Count("--> OnInterstitialAdRevenuePaidEvent: SetInterstitialDate: False"), 3);
    EXPECT_EQ(Prefs::GetString(InterstitialPacing::NEXT_INTERSTITIAL_KEY), std::to_string(kStart + 600));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.Decision(), "skipped/paused");
    EXPECT_EQ(w.log.Count("--> ShowOnFireGame()"), 0);
}

// Another game on fire, alert enabled, skip 1, minimum 1, our interstitials paused.
TEST(AdsManagerPacing, TheAlertRuleSkipsOccasionsBetweenAlerts) {
    // Both cases play five occasions under the same stored state and differ only in the session
    // count: 3 is above the minimum of 1, 0 is not. The rhythm is the same in both, with the
    // alert's turn at occasions 1, 3 and 5.
    struct Case {
        const char* name;
        int shownInRun;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"3 interstitials shown",
         3,
         {"alert/alert_rule", "skipped/paused", "alert/alert_rule", "skipped/paused", "alert/alert_rule"}},
        {"none shown yet: the counters advance but nothing shows",
         0,
         {"skipped/below_min", "skipped/paused", "skipped/below_min", "skipped/paused", "skipped/below_min"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PacingWorld w;
        w.Hub().SetFire(kOther, static_cast<double>(kStart + 1800), kUs);
        // With this game paused, the occasions between alerts end as "skipped/paused" instead of
        // starting an interstitial.
        Prefs::SetString(InterstitialPacing::NEXT_INTERSTITIAL_KEY, std::to_string(kStart + 600));
        w.ads->sessionInterstitialsShownCount = c.shownInRun;
        std::vector<std::string> got;
        OnFireAlert* alert = OnFireAlert::Find();
        ASSERT_TRUE(alert);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            got.push_back(w.Decision());
            EXPECT_EQ(alert->IsShown(), got.back() == "alert/alert_rule") << "occasion " << i;
            if (alert->IsShown()) {
                ASSERT_TRUE(alert->GameOnFire());
                EXPECT_EQ(alert->GameOnFire()->bundle, kOther) << "the alert promotes the game on fire";
            }
            // Closes the alert so that the next occasion's IsShown() reflects that occasion alone.
            alert->Close();
        }
        EXPECT_EQ(got, c.expected);
        // The count takes in all five occasions, while the second key holds the count as it stood
        // before the latest alert turn: at occasion 5 it becomes 4 and the count then goes to 5.
        // Occasions below the minimum move both keys in the same way.
        EXPECT_EQ(Prefs::GetInt(InterstitialPacing::ALERT_SHOW_COUNT_KEY), 5);
        EXPECT_EQ(Prefs::GetInt(InterstitialPacing::ALERT_SHOW_LAST_COUNT_KEY), 4);
        EXPECT_EQ(w.log.Count("--> ShowOnFireGame()"), c.shownInRun > 1 ? 3 : 0);
        // Long enough for a break to end and an ad to start, which shows that no interstitial was
        // queued behind the alerts.
        w.Run(4);
        EXPECT_EQ(w.Count("interstitial", "shown"), 0u);
    }
}

// The pause would run for another 500 s, but the hub names this game as the one on fire. The same
// occasion then clears the pause, the stored count and the highest revenue, and goes on to show an
// interstitial.
TEST(AdsManagerPacing, ThisGameOnFireLiftsItsPauseAtTheNextOccasion) {
    PacingWorld w;
    w.Hub().SetFire(kUs, static_cast<double>(kStart + 1800), kOther);
    Prefs::SetString(InterstitialPacing::NEXT_INTERSTITIAL_KEY, std::to_string(kStart + 500));
    Prefs::SetInt(InterstitialPacing::INTERSTITIALS_COUNT_KEY, 4);
    Prefs::SetInt(InterstitialPacing::ALERT_SHOW_COUNT_KEY, 2);
    w.ads->maxRevenueInterstitial = 0.05;
    const Json j = w.Occasion();
    EXPECT_EQ(j.value("decision", ""), "shown");
    EXPECT_TRUE(j.value("lifted", false));
    EXPECT_FALSE(Prefs::HasKey(InterstitialPacing::NEXT_INTERSTITIAL_KEY));
    EXPECT_FALSE(Prefs::HasKey(InterstitialPacing::INTERSTITIALS_COUNT_KEY));
    EXPECT_EQ(w.ads->maxRevenueInterstitial, 0);
    EXPECT_EQ(Prefs::GetInt(InterstitialPacing::ALERT_SHOW_COUNT_KEY), 2) << "the alert rule stores nothing for our own fire";
    w.Run(3.2f);
    EXPECT_EQ(w.Count("interstitial", "shown"), 1u);
    // The count restarts at 1 rather than going from 4 to 5, because the lift removed the key
    // before the show wrote it.
    EXPECT_EQ(Prefs::GetInt(InterstitialPacing::INTERSTITIALS_COUNT_KEY), 1);
}

// In this mode the close of an interstitial schedules the next occasion itself. A delay of 0 is
// logged but schedules nothing, so interstitials do not follow one another without pause.
TEST(AdsManagerPacing, TheScheduledModeOffersAgainAfterTheDelayAndOnResume) {
    struct Case {
        float delay;
        bool schedules;
    };
    for (Case c : {Case{0, false}, Case{5, true}}) {
        SCOPED_TRACE(c.delay);
        Rules setup;
        setup.delay = c.delay;
        PacingWorld w(QuickSettings(), true, setup);
        w.ads->interstitialLogicType = InterstitialLogicType::ScheduledWithDelay;
        w.PlayInterstitial();
        EXPECT_EQ(w.log.Count("--> ShowInterstitialAdsWithDelay()"), 1);
        EXPECT_EQ(w.log.Count(c.delay == 0 ? "--> AdsInterstitialDelayDuration: 0" : "--> AdsInterstitialDelayDuration: 5"), 1);
        EXPECT_EQ(w.ads->IsInvoking("ShowInterstitialAdsIfNeeded"), c.schedules);
        w.ads->ShowInterstitialAdsWithDelay(c.delay);  // a second call replaces the pending one
        // Only engine time passes in Run, so the wall clock is moved by hand beyond the 5 s gap
        // before the scheduled occasion fires.
        g_now += 10;
        // The extra 1.1 s lets the scheduled call fire but is shorter than the break, so the
        // second interstitial has not closed and scheduled a third occasion by the time of the
        // checks.
        w.Run(c.delay + 1.1f);
        const auto occasions = w.Occasions();
        // Two records, the one played and the one scheduled: had the repeated call added to the
        // pending one, there would be three.
        ASSERT_EQ(occasions.size(), c.schedules ? 2u : 1u);
        if (c.schedules) {
            EXPECT_EQ(occasions.back().value("source", ""), "scheduled");
        }
        EXPECT_FALSE(w.ads->IsInvoking("ShowInterstitialAdsIfNeeded"));
    }
    // The pause handler: isGamePaused starts true, so the first resume is an occasion; a
    // repeated state is not.
    PacingWorld w;
    w.ads->interstitialLogicType = InterstitialLogicType::ScheduledWithDelay;
    // The first false changes the initial paused state and is a resume, the second repeats it, the
    // two trues are a pause and its repeat, and the last false is a resume again. That makes two
    // occasions out of five messages.
    for (bool paused : {false, false, true, true, false}) {
        w.world->PostPause(paused);
        w.Step();
    }
    std::vector<std::string> sources;
    for (const Json& j : w.Occasions()) sources.push_back(j.value("source", ""));
    EXPECT_EQ(sources, (std::vector<std::string>{"resume", "resume"}));
}

// Stored keys as a player's tampered or damaged preferences file could hold them.
void WritePrefs(const std::filesystem::path& dir, const Json& values) {
    std::ofstream(dir / Platform::Prefs::PrefsStore::FILE_NAME) << Json{{"format", 1}, {"values", values}}.dump();
    Prefs::ResetForTests();
    Prefs::Open(dir);
}

// Builds one entry in the file's own form, with type and value chosen separately, so that a test
// can store the right value under the wrong type.
Json Typed(const char* type, Json value) {
    Json entry = Json::object();
    entry["type"] = type;
    entry["value"] = std::move(value);
    return entry;
}

// Plays the interstitial an occasion started out to its close.
void PlayOut(PacingWorld& w) {
    w.Run(AdsManager::AD_BREAK_SECONDS + 0.1f);
    w.RunUntil([&] { return !w.Sdk().IsShowingFullscreen(); }, 10);
    w.Run(0.3f);
}

// The stored pause is read exactly as stored: a pause far ahead (even beyond the configured
// period, or with no period configured at all) holds until its time and the key stays as it
// was; only a value we could not have written reads as no pause, with one line.
TEST(AdsManagerPacing, TheStoredPauseIsHonouredExactlyAndGarbageReadsAsNoPause) {
    struct Case {
        const char* name;
        Json entry;
        std::int64_t pausedUntil;  // 0: no pause
        const char* logLine;
    };
    // The table keeps a pointer into this string, so it is a named variable that outlives the
    // cases.
    const std::string notANumber = "--> NextInterstitialUnixTimestamp is not a decimal 64-bit number; read as no pause";
    // The bad values fail for different reasons: letters, a leading space, more digits than 64
    // bits can hold, a minus sign, and a number that would fit but is stored as "long" instead of
    // text. The last two are well formed and far off, and must be obeyed.
    const Case cases[] = {
        {"not a number", Typed("string", "soon"), 0, notANumber.c_str()},
        {"padded number", Typed("string", " 1800000100"), 0, notANumber.c_str()},
        {"beyond 64 bits", Typed("string", "99999999999999999999999"), 0, notANumber.c_str()},
        {"negative", Typed("string", "-5"), 0, "--> NextInterstitialUnixTimestamp is negative; read as no pause"},
        {"stored as an integer", Typed("long", 9'000'000'000LL), 0, "--> NextInterstitialUnixTimestamp is not stored as text; read as no pause"},
        {"beyond the configured period", Typed("string", std::to_string(kStart + 3600)), kStart + 3600, nullptr},
        {"a year ahead", Typed("string", std::to_string(kStart + 365 * 86400)), kStart + 365 * 86400, nullptr},
    };
    for (const bool periodConfigured : {true, false}) {
        Rules rules;
        rules.minBeforeDrop = 100;  // no on-fire period of our own in between
        rules.disablePeriod = periodConfigured ? 600 : 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (periodConfigured ? "" : ", no period configured"));
            PacingWorld w(QuickSettings(), true, rules);
            WritePrefs(w.dir, {{InterstitialPacing::NEXT_INTERSTITIAL_KEY, c.entry}});
            const std::string storedBefore = Prefs::GetString(InterstitialPacing::NEXT_INTERSTITIAL_KEY, "<none>");
            if (c.pausedUntil == 0) {
                EXPECT_EQ(w.Decision(), "shown/allowed");
                EXPECT_EQ(w.log.Count(c.logLine), 1);
                PlayOut(w);
                continue;
            }
            EXPECT_EQ(w.Decision(), "skipped/paused");
            EXPECT_EQ(Prefs::GetString(InterstitialPacing::NEXT_INTERSTITIAL_KEY, "<none>"), storedBefore) << "the key is kept exactly";
            EXPECT_EQ(InterstitialPacing::PauseEnd(), c.pausedUntil);
            // The pause holds while the time is below the stored second and is over once they are
            // equal, as in the permission table.
            g_now = c.pausedUntil - 1;
            EXPECT_EQ(w.Decision(), "skipped/paused") << "one second before the stored time";
            g_now = c.pausedUntil;
            EXPECT_EQ(w.Decision(), "shown/allowed") << "at the stored time";
            PlayOut(w);
            EXPECT_FALSE(Prefs::HasKey(InterstitialPacing::NEXT_INTERSTITIAL_KEY)) << "the first interstitial after the pause clears it";
        }
    }
}

// The same bad value goes into both alert counters and the stored interstitial count. Read as
// zero, it gives the rhythm of a new player: an alert at the first occasion and then a skipped
// one.
TEST(AdsManagerPacing, GarbageInTheCountersReadsAsZero) {
    struct Case {
        const char* name;
        Json entry;
    };
    const Case cases[] = {
        {"text", Typed("string", "many")},
        {"negative", Typed("int", -3)},
        {"at the limit", Typed("int", std::numeric_limits<std::int32_t>::max())},
        {"empty text", Typed("string", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PacingWorld w;
        WritePrefs(w.dir, {{InterstitialPacing::ALERT_SHOW_COUNT_KEY, c.entry},
                           {InterstitialPacing::ALERT_SHOW_LAST_COUNT_KEY, c.entry},
                           {InterstitialPacing::INTERSTITIALS_COUNT_KEY, c.entry},
                           {InterstitialPacing::NEXT_INTERSTITIAL_KEY, Typed("string", std::to_string(kStart + 600))}});
        w.Hub().SetFire(kOther, static_cast<double>(kStart + 1800), kUs);
        w.ads->sessionInterstitialsShownCount = 3;
        EXPECT_EQ(w.Decision(), "alert/alert_rule") << "the first counted occasion calls for the alert";
        // This holds for the limit value too: an alert counter at the largest 32-bit number starts
        // over at 1, whereas the interstitial count checked at the end keeps that value.
        EXPECT_EQ(Prefs::GetInt(InterstitialPacing::ALERT_SHOW_COUNT_KEY), 1);
        EXPECT_EQ(Prefs::GetInt(InterstitialPacing::ALERT_SHOW_LAST_COUNT_KEY), 0);
        EXPECT_EQ(w.Decision(), "skipped/paused");
        // Our own fire lifts the pause; the stored count restarts from what a show writes.
        w.Hub().SetFire(kUs, static_cast<double>(kStart + 1800), kOther);
        // Puts the bad count back just before a show, as the rewritten file holds this key alone,
        // so the value checked below comes from the show that follows.
        WritePrefs(w.dir, {{InterstitialPacing::INTERSTITIALS_COUNT_KEY, c.entry}});
        EXPECT_EQ(w.Decision(), "shown/allowed");
        w.Run(3.2f);
        // A count at the limit stays there rather than wrapping to a negative number.
        const bool atLimit = std::string(c.name) == "at the limit";
        EXPECT_EQ(Prefs::GetInt(InterstitialPacing::INTERSTITIALS_COUNT_KEY), atLimit ? std::numeric_limits<std::int32_t>::max() : 1);
    }
}

// A close time can lie in the future once the clock is set back. Waiting for it plus the gap would
// take a day and 30 s, and ignoring it would allow an ad at once, so the gap is counted from the
// moment the jump is noticed.
TEST(AdsManagerPacing, TheClockMovingBackNeitherLocksNorFloods) {
    {
        PacingWorld w;
        w.PlayInterstitial();
        // A rewarded video is played as well, so both stored close times end up ahead of the
        // clock. The 6 s cover its half-second delay and its playing time.
        w.ads->ShowRewardedVideoAdAfterDelay("0123456789ABCDEF", 0.5f, [](bool) {});
        w.Run(6);
        g_now -= 86400;  // the player sets the clock back a day
        EXPECT_EQ(w.Decision(), "skipped/gap");
        EXPECT_EQ(w.log.Count("--> The last interstitial closed after the current local time; the gap counts from now"), 1);
        EXPECT_EQ(w.log.Count("--> The last rewarded video closed after the current local time; the gap counts from now"), 1);
        // 29 s after the jump is still inside the 30 s gap; one more second ends it.
        g_now += 29;
        EXPECT_EQ(w.Decision(), "skipped/gap");
        g_now += 1;
        EXPECT_EQ(w.Decision(), "shown/allowed") << "the gap is kept from the jump, not for a day";
    }
    // A pause written before the clock went back stays as stored: interstitials return at the
    // stored time, whatever the clock did meanwhile.
    PacingWorld p;
    // Unlike a gap, a stored pause is not measured anew: after the clock goes back a day it still
    // ends at kStart + 600 and at no earlier time.
    Prefs::SetString(InterstitialPacing::NEXT_INTERSTITIAL_KEY, std::to_string(kStart + 600));
    g_now = kStart - 86400;
    EXPECT_EQ(p.Decision(), "skipped/paused");
    EXPECT_EQ(Prefs::GetString(InterstitialPacing::NEXT_INTERSTITIAL_KEY), std::to_string(kStart + 600));
    g_now = kStart + 599;
    EXPECT_EQ(p.Decision(), "skipped/paused");
    g_now = kStart + 600;
    EXPECT_EQ(p.Decision(), "shown/allowed");
}

// The first world is the run before the restart and leaves only its preferences file behind. The
// second has a new directory and a new hub without a fire, so the pause it finds can come from
// that file alone.
TEST(AdsManagerPacing, ThePacingKeysSurviveARestart) {
    std::filesystem::path kept;
    {
        auto s = QuickSettings();
        s.interstitial.revenueSeries = {0.010, 0.012, 0.004};
        Rules setup;
        setup.delay = 0;
        PacingWorld w(s, true, setup);
        w.Hub().SetFire(kOther, static_cast<double>(kStart - 10), "hublo");
        for (int i = 0; i < 3; ++i) w.PlayInterstitial();
        // The copy below reads the file on disk, so the values in memory have to be written out
        // first.
        ASSERT_TRUE(Prefs::Save());
        // The process id keeps test runs in parallel from sharing the file. A leftover is removed
        // first, because copying onto an existing file without an overwrite option is an error.
        kept = std::filesystem::temp_directory_path() / ("coverun-pacing-kept-" + std::to_string(::getpid()));
        std::filesystem::remove_all(kept);
        std::filesystem::copy(w.dir / Platform::Prefs::PrefsStore::FILE_NAME, kept);
    }
    PacingWorld again;
    std::filesystem::copy(kept, again.dir / Platform::Prefs::PrefsStore::FILE_NAME, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(kept);
    // The new world opened its preferences in the constructor, before the kept file was in place,
    // so they are dropped and read again.
    Prefs::ResetForTests();
    Prefs::Open(again.dir);
    EXPECT_EQ(Prefs::GetString(InterstitialPacing::NEXT_INTERSTITIAL_KEY), std::to_string(kStart + 600));
    EXPECT_EQ(Prefs::GetInt(InterstitialPacing::INTERSTITIALS_COUNT_KEY), 3);
    EXPECT_EQ(Prefs::GetInt(InterstitialPacing::ALERT_SHOW_COUNT_KEY, -1), 0);
    // The session count belongs to a single run and is not stored, while the count of 3 checked
    // above is.
    EXPECT_EQ(again.ads->sessionInterstitialsShownCount, 0);
    EXPECT_EQ(again.Decision(), "skipped/paused") << "the pause carries over the restart";
}

}  // namespace
}  // namespace Brio
