// The standard game events and the hub reports tied to them, through the real analytics
// manager, the real desktop hub store and, for the loyalty report, the devserver on loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Brio/Scripts/AnalyticsManager.h"
#include "Brio/Scripts/GameAnalytics.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Brio/Scripts/LoyaltyPointsManager.h"
#include "Platform/AndroidBridge/Desktop/HubStore.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Support/TestDevServer.h"
#include "Support/WorldPump.h"

namespace Brio {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Platform::AndroidBridge::Desktop::HubStore;
using Platform::Application::BuildSettings;
using Platform::Engine::GameObject;

// The package identifier each fixture run sets; events carry it as "bundle", and the imported game
// list must name the same text for a play date to land on that game.
constexpr const char* kBundle = "com.ferrox.coverun";

// The tests read behaviour from the journal: the sink collects the lines, and Analytics and
// HubWrites filter them. The hub component is left to each test, because its start alone already
// writes a session and a play date.
class GameEvents : public ::testing::Test {
protected:
    void SetUp() override {
        dir = DevserverTest::UniqueTempDir("coverun-game-events");
        Platform::Application::Paths::SetDataDir(dir);
        BuildSettings::ResetForTests();
        BuildSettings::Set("package_identifier", kBundle);
        // Installed before the world exists, so lines written while components are created are
        // kept too. The sink holds this, so it must be detached before the fixture goes.
        Platform::Engine::Journal::SetSink([this](const Json& line) { journal.push_back(line); });
        world = std::make_unique<Platform::Engine::World>();
        GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
    }
    // The sink is detached before the world is destroyed, so nothing is appended during
    // destruction. The world goes before the settings and the directory it ran with. With the
    // error code, a failed removal is reported in ec instead of thrown.
    void TearDown() override {
        Platform::Engine::Journal::SetSink(nullptr);
        world.reset();
        BuildSettings::ResetForTests();
        Platform::Application::Paths::SetDataDir({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    HubStore Store() { return HubStore(HubStore::DefaultPath(), HubStore::Access::Create, HubStore::TOOL_BUSY_TIMEOUT); }

    // The event test comes first because "name" may be absent on other lines, and reading an
    // absent member of a const JSON object is undefined. For the same reason each journal line
    // must have an "event".
    std::vector<Json> Analytics(const std::string& name) const {
        std::vector<Json> out;
        for (const Json& l : journal) {
            if (l["event"] == "analytics" && l["name"] == name) out.push_back(l);
        }
        return out;
    }
    int HubWrites(const std::string& method) const {
        int n = 0;
        for (const Json& l : journal) n += l["event"] == "hub" && l["method"] == method ? 1 : 0;
        return n;
    }
    // With the default step 60 calls make one second of real time; what that is in game time
    // depends on the world's time scale.
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) world->Frame(dt);
    }

    Platform::Engine::LogCapture quiet;
    fs::path dir;
    std::unique_ptr<Platform::Engine::World> world;
    std::vector<Json> journal;
};

// A session is counted for the start and for each change from paused to running. For {true, false,
// false} that is 1 for the start, nothing for the pause, 1 for the return and nothing for the
// repeated report, so 2.
TEST_F(GameEvents, EachReturnToTheForegroundWritesThePlayDateAndOneNewSession) {
    struct Case {
        const char* name;
        std::vector<bool> reports;  // pause states reported after the start
        int sessions;
    };
    const Case cases[] = {
        {"the start alone", {}, 1},
        {"a paused report first changes nothing", {true}, 1},
        {"background then foreground", {true, false}, 2},
        {"two foreground reports in a row", {true, false, false}, 2},
        {"two backgrounds then one foreground", {true, true, false}, 2},
        {"three returns", {true, false, true, false, true, false}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below run over the whole journal, so the lines of the case before must go.
        journal.clear();
        auto* hub = GameObject::Create("HubloDataManager")->AddComponent<HubloDataManager>();
        // The component begins as paused, so the first running report is itself a return; that is
        // why the start alone gives one session.
        EXPECT_TRUE(hub->isGamePaused);
        Frames(1);  // the engine's first "running" report comes as the component starts
        for (bool paused : c.reports) {
            world->PostPause(paused);
            Frames(1);
        }
        const auto sessions = Analytics("new_session");
        EXPECT_EQ(static_cast<int>(sessions.size()), c.sessions);
        EXPECT_EQ(HubWrites("setLastPlayDate"), c.sessions) << "a background report writes nothing";
        for (const Json& s : sessions) {
            EXPECT_EQ(s["targets"], Json::array({"Game"}));
            // The event's own is_vpn value is copied into the expected object, so either value
            // passes but one more parameter fails.
            EXPECT_EQ(s["params"], Json({{"is_vpn", s["params"]["is_vpn"]}})) << "no parameters of its own";
        }
        // The last report decides the state; with none, the start has left the game running.
        EXPECT_EQ(hub->isGamePaused, !c.reports.empty() && c.reports.back());
        // Otherwise this component would also react to the next case's reports and add to its
        // counts.
        GameObject::Destroy(&hub->gameObject());
        Frames(1);
    }
}

TEST_F(GameEvents, TheHubShowsTheLastPlayDateOfThisGame) {
    Store().ImportGames(HubStore::ParseGameList(R"([{"bundle":"com.ferrox.coverun","title":"CoveRun"}])"));
    // Taken before the component starts, so the stored date cannot be earlier; both may fall in
    // the same second, hence not strictly greater below.
    const double before = static_cast<double>(GameAnalytics::NowUnixSeconds());
    GameObject::Create("HubloDataManager")->AddComponent<HubloDataManager>();
    Frames(1);
    const auto games = Store().Games();
    ASSERT_EQ(games.size(), 1u);
    ASSERT_TRUE(games[0].lastPlayDate);
    EXPECT_GE(*games[0].lastPlayDate, before);
    // The cast drops a fraction, so a date such as 1000.5 would come back as 1000 and differ.
    EXPECT_EQ(*games[0].lastPlayDate, static_cast<double>(static_cast<long long>(*games[0].lastPlayDate))) << "whole seconds";
}

TEST_F(GameEvents, TheHeartbeatBeatsOncePerTwoMinutesOfGameTimeFromItsOnlyStart) {
    auto* hub = GameObject::Create("HubloDataManager")->AddComponent<HubloDataManager>();
    Frames(1);
    hub->StartSending2MinEvents();
    hub->StartSending2MinEvents();  // a second start while it runs changes nothing
    const double start = world->TimeSeconds();
    std::vector<double> beats;
    std::size_t seen = 0;
    // The time is tested before the frame runs, so the frame that reaches 600 s is still included;
    // a sixth beat would be due only at 720 s.
    while (world->TimeSeconds() - start < 600.0 + 1e-6) {
        Frames(1);
        const auto now = Analytics("two_min_event");
        // seen lasts across frames, so each beat is stamped once, with the time of the frame in
        // which it first appeared.
        for (; seen < now.size(); ++seen) beats.push_back(world->TimeSeconds() - start);
    }
    ASSERT_EQ(beats.size(), 5u) << "exactly one per 120 s over ten minutes";
    for (std::size_t i = 0; i < beats.size(); ++i) {
        // The allowance is one frame for every beat and does not grow. A timer restarted from a
        // late frame could be several frames behind by the fifth beat and would fail.
        EXPECT_NEAR(beats[i], 120.0 * static_cast<double>(i + 1), 1.0 / 60.0 + 1e-6) << "beat " << i << " drifted";
    }
    for (const Json& e : Analytics("two_min_event")) {
        EXPECT_EQ(e["targets"], Json::array({"Game", "ParentApp"}));
        EXPECT_EQ(e["params"]["bundle"], kBundle);
        EXPECT_TRUE(e["params"]["timestamp"].is_number_integer());
        // ordered_json iterates in insertion order, so this checks the order in which the
        // parameters were written.
        auto it = e["params"].begin();
        EXPECT_EQ(it.key(), "bundle");
        EXPECT_EQ((++it).key(), "timestamp");
    }
    EXPECT_EQ(hub->HeartbeatsSent(), 5);
}

TEST_F(GameEvents, TheHeartbeatFollowsScaledGameTime) {
    auto* hub = GameObject::Create("HubloDataManager")->AddComponent<HubloDataManager>();
    Frames(1);
    hub->StartSending2MinEvents();
    world->SetTimeScale(2.0f);
    Frames(59 * 60);  // 59 s of real time is 118 s of game time
    EXPECT_EQ(Analytics("two_min_event").size(), 0u);
    // Two more real seconds bring game time from 118 s to 122 s, just past the first beat.
    Frames(2 * 60);
    EXPECT_EQ(Analytics("two_min_event").size(), 1u);
    world->SetTimeScale(0.0f);
    // These frames are 200 s of real time, enough for another beat if real time counted, but they
    // add nothing to game time.
    Frames(200 * 60);
    EXPECT_EQ(Analytics("two_min_event").size(), 1u) << "a paused game does not count";
}

TEST_F(GameEvents, TheReadyMadeEventsGoToTheParentAppWithBundleFirst) {
    GameAnalytics::LogAdsEvent("3f9a1c7e5b2d4e68", true);
    GameAnalytics::LogShowShopEvent("main_menu");
    const auto ads = Analytics("watch_ad");
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0]["targets"], Json::array({"ParentApp"}));
    // Objects of ordered_json compare in member order, so this also requires bundle first and
    // is_vpn last.
    Json expected = {{"bundle", kBundle}, {"product_id", "3f9a1c7e5b2d4e68"}, {"success", true}, {"is_vpn", ads[0]["params"]["is_vpn"]}};
    EXPECT_EQ(ads[0]["params"], expected);
    const auto shop = Analytics("shop_shown");
    ASSERT_EQ(shop.size(), 1u);
    EXPECT_EQ(shop[0]["targets"], Json::array({"ParentApp"}));
    expected = {{"bundle", kBundle}, {"source", "main_menu"}, {"is_vpn", shop[0]["params"]["is_vpn"]}};
    EXPECT_EQ(shop[0]["params"], expected);
}

TEST_F(GameEvents, LoyaltyPointsAreCountedByTheBackendOnlyForAPlayerWithAHubIdentity) {
    DevserverTest::TestDevServer peer;
    peer.ApplySettings();
    // Set after ApplySettings, so the bundle is this one whatever the server's settings contain.
    BuildSettings::Set("package_identifier", kBundle);
    GameObject::Create("HubloDataManager")->AddComponent<HubloDataManager>();
    auto* loyalty = GameObject::Create("Loyalty")->AddComponent<LoyaltyPointsManager>();
    Frames(1);

    loyalty->UpdateLoyaltyPoints();  // no identity: nothing leaves the game
    // A report needs frames and time to arrive; checking for zero at once would prove nothing.
    WebTest::PumpFor(*world, std::chrono::milliseconds(200));
    EXPECT_EQ(peer.Records("/hallOfFame").size(), 0u);

    // The identity is written through a separate store object while the components already run, so
    // the next call must pick it up without a restart.
    Store().SignIn("player-7", "REF7");
    loyalty->UpdateLoyaltyPoints();
    ASSERT_TRUE(WebTest::PumpUntil(*world, [&] { return peer.Records("/hallOfFame").size() == 1; }));
    const Json record = peer.Records("/hallOfFame")[0];
    EXPECT_EQ(record["verdict"], "ok");
    EXPECT_EQ(record["user"], "player-7");
    // The caller passes neither action nor multiplier; both come from the loyalty manager itself.
    EXPECT_EQ(record["body"]["action"], "jelly_link_level_completed");
    EXPECT_EQ(record["body"]["multiplier"], 1);
}

}  // namespace
}  // namespace Brio
