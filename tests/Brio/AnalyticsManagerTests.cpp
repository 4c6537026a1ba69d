// AnalyticsManager end to end: the real hub store for identity, the real analytics service on
// files in a temporary data directory, and the devserver's collector on loopback as the hub
// app's stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "Brio/Scripts/AnalyticsManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Platform/AndroidBridge/Desktop/HubStore.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/AnalyticsService.h"
#include "Support/TestDevServer.h"
#include "Support/WorldPump.h"

namespace Brio {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Platform::Application::BuildSettings;
using Platform::Engine::GameObject;
using Platform::Engine::LogLevel;
using namespace std::chrono_literals;

// Runs the real manager, identity store and analytics service against a local collector, and
// watches the results from four sides: the service's event file, the collector's records, the
// captured log and the journal. LogEvent stamps the caller's map and hands the Game copy over at
// once, while the parent-app copy needs frames to obtain the app-instance id and then to finish
// its request. Tests therefore check the Game side directly and pump the world before they look at
// the collector. Settings, data directory and journal sink are process-wide, so the fixture sets
// them before it creates the world and puts them back afterwards.
class AnalyticsManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Begin({}); }
    // The order matters: the data directory and the settings must be in place before the world and
    // the manager start, since both work from them. The fault tests call this once for each round,
    // so it assigns every member it uses except the log and the journal, which keep their content.
    void Begin(std::vector<Devserver::Fault> faults, bool tls = false) {
        dir = DevserverTest::UniqueTempDir("coverun-analytics-manager");
        Platform::Application::Paths::SetDataDir(dir);
        BuildSettings::ResetForTests();
        peer = std::make_unique<DevserverTest::TestDevServer>(std::move(faults), tls);
        peer->ApplySettings();
        // This stands after ApplySettings so that it has the last word on the address.
        BuildSettings::Set("analytics_collector_url", "");  // the service's own uploads are tested elsewhere
        // The sink holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture goes.
        Platform::Engine::Journal::SetSink([this](const Json& line) { journal.push_back(line); });
        world = std::make_unique<Platform::Engine::World>();
        manager = GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
        // The VPN state belongs to the machine running the tests. Reading it here lets the
        // expected texts hold either way.
        vpn = HubloDataManager::IsVPNEnabled() ? "True" : "False";
    }
    // The world goes before the server, so nothing in it is still running when its peer
    // disappears. A second call does no harm, which the fault tests rely on: resetting an empty
    // pointer does nothing, and remove_all with an error code does not throw for a missing
    // directory.
    void TearDown() override {
        Platform::Engine::Journal::SetSink(nullptr);
        world.reset();
        peer.reset();
        BuildSettings::ResetForTests();
        Platform::Application::Paths::SetDataDir({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void SignIn(const std::string& user, const std::string& ref) {
        using Platform::AndroidBridge::Desktop::HubStore;
        // The store object is a temporary that ends with this statement, so the test does not hold
        // it open while the manager reads the identity.
        HubStore(HubStore::DefaultPath(), HubStore::Access::Create, HubStore::TOOL_BUSY_TIMEOUT).SignIn(user, ref);
    }
    // Each line of the file is one JSON document. A missing file gives an empty list, while a
    // malformed line throws and fails the test.
    std::vector<Json> GameEvents() {
        std::vector<Json> out;
        std::ifstream in(dir / "analytics" / "events.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
        return out;
    }
    Json Collected() { return peer->Records("/mp/collect"); }
    bool WaitForCollected(std::size_t n) {
        // Both conditions are needed: the collector can have recorded a request before the manager
        // has seen the reply and logged its outcome. Outcomes are counted since the log was last
        // cleared, successes and errors together, so a failed request also ends the wait.
        return WebTest::PumpUntil(*world, [&] { return Collected().size() >= n && log.CountContaining("--> Success: ") + log.CountContaining("--> Error: ") >= static_cast<int>(n); });
    }
    std::vector<std::string> InfoLines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : log.Entries()) {
            if (e.text.starts_with(prefix)) out.push_back(e.text);
        }
        return out;
    }

    // Declared first and so destroyed last: it captures from before the world exists until after
    // it is gone.
    Platform::Engine::LogCapture log;
    fs::path dir;
    std::unique_ptr<DevserverTest::TestDevServer> peer;
    std::unique_ptr<Platform::Engine::World> world;
    // Not owned here. The component lives in the world and the pointer dangles once the world is
    // reset.
    AnalyticsManager* manager = nullptr;
    std::vector<Json> journal;
    std::string vpn;
};

TEST_F(AnalyticsManagerTest, TheHeartbeatGoesToBothTargetsWithHubIdentity) {
    SignIn("player-1", "REF9");
    EventParameters params{{"bundle", std::string("com.ferrox.coverun")}, {"timestamp", std::int64_t{1766500000123}}};
    manager->LogEvent("two_min_event", params, {AnalyticsTarget::Game, AnalyticsTarget::ParentApp});

    // The caller's map gained the two stamps, in this order.
    std::vector<std::string> keys;
    for (const auto& [k, v] : params) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"bundle", "timestamp", "user_id", "is_vpn"}));

    // The service has the event at once, with the service's types.
    const auto events = GameEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["params"], Json::parse(R"([{"name":"bundle","string_value":"com.ferrox.coverun"},{"name":"timestamp","int_value":1766500000123},
        {"name":"user_id","string_value":"player-1"},{"name":"is_vpn","string_value":")" + vpn + R"("}])"));
    EXPECT_EQ(InfoLines("--> LogEvent"), (std::vector<std::string>{"--> LogEventGame: two_min_event", "--> LogEventParentApp: two_min_event"}));
    // No frame has run yet, so the id query cannot have continued on the main thread.
    EXPECT_TRUE(Collected().empty()) << "the parent-app copy waits for the app-instance id";

    ASSERT_TRUE(WaitForCollected(1));
    const Json record = Collected()[0];
    EXPECT_EQ(record["verdict"], "valid") << record["messages"].dump();
    bool idCalled = false;
    std::string id;
    // The test asks the same service for the id to build the expected body. The continuation runs
    // on the main thread, hence the single frame before the id is used.
    Platform::Packages::AnalyticsService::Current().GetAnalyticsInstanceIdAsync().ContinueWithOnMainThread([&](const auto& r) {
        idCalled = true;
        id = *r.id;
    });
    world->Frame(1.0f / 60.0f);
    ASSERT_TRUE(idCalled);
    const std::string expected = R"({"app_instance_id":")" + id +
                                 R"(","events":[{"name":"two_min_event","params":{"bundle":"com.ferrox.coverun","timestamp":1766500000123,"user_id":"player-1","is_vpn":")" +
                                 vpn + R"("}}]})";
    // The logged text keeps the order in which the parameters were added, so it is compared as it
    // stands.
    EXPECT_EQ(InfoLines("--> Start sending event to main app: "), std::vector<std::string>{"--> Start sending event to main app: " + expected});
    // The recorded body has its keys sorted. Parsing the expected text into a plain json object
    // sorts them the same way: bundle, is_vpn, timestamp, user_id.
    EXPECT_EQ(record["body"].dump(), nlohmann::json::parse(expected).dump());
    EXPECT_EQ(InfoLines("--> Success: "), std::vector<std::string>{"--> Success: "});

    // The query: the app id first, both escaped; the secret never in the journal.
    std::string url;
    for (const auto& l : journal) {
        // With several requests in the journal, the last one wins.
        if (l["event"] == "http") url = l["url"];
    }
    std::string appId = BuildSettings::Get("firebase_app_id");
    // The id has the form 1:<12 characters>:android:..., so substr(2, 12) takes the part between
    // the first two colons. Each colon must appear as %3A in the query.
    EXPECT_NE(url.find("/mp/collect?firebase_app_id=1%3A" + appId.substr(2, 12) + "%3Aandroid%3A"), std::string::npos) << url;
    EXPECT_NE(url.find("&api_secret=(secret)"), std::string::npos) << url;

    // The journal has the event with its parameters and targets.
    const auto analytics = std::find_if(journal.begin(), journal.end(), [](const Json& l) { return l["event"] == "analytics"; });
    ASSERT_NE(analytics, journal.end());
    EXPECT_EQ((*analytics)["name"], "two_min_event");
    EXPECT_EQ((*analytics)["params"]["user_id"], "player-1");
    EXPECT_EQ((*analytics)["targets"], Json::parse(R"(["Game","ParentApp"])"));
}

TEST_F(AnalyticsManagerTest, APlayerNotSignedInHasNoUserIdAtAll) {
    EventParameters params;
    manager->LogEvent("new_session", params, {AnalyticsTarget::Game, AnalyticsTarget::ParentApp});
    // Without a sign-in the key is left out, not sent as an empty text, so the Game copy below
    // holds is_vpn alone.
    EXPECT_FALSE(params.Contains("user_id"));
    ASSERT_TRUE(params.Find("is_vpn"));
    EXPECT_EQ(std::get<std::string>(*params.Find("is_vpn")), vpn);
    ASSERT_TRUE(WaitForCollected(1));
    EXPECT_FALSE(Collected()[0]["body"]["events"][0]["params"].contains("user_id"));
    EXPECT_EQ(GameEvents()[0]["params"].size(), 1u);
}

TEST_F(AnalyticsManagerTest, NoTargetsStampsTheMapAndSendsNothing) {
    SignIn("player-1", "");
    EventParameters params;
    manager->LogEvent("nothing", params, {});
    // The two are user_id and is_vpn: stamping does not depend on there being a target.
    EXPECT_EQ(params.Size(), 2u);
    // Gives a wrongly started request time to arrive before its absence is checked.
    WebTest::PumpFor(*world, 200ms);
    EXPECT_FALSE(fs::exists(dir / "analytics" / "events.jsonl"));
    EXPECT_TRUE(Collected().empty());
    EXPECT_TRUE(InfoLines("--> LogEvent").empty());
}

TEST_F(AnalyticsManagerTest, ValuesAreConvertedByTheirExactType) {
    EventParameters params{{"i32", std::int32_t{-5}},
                           {"i64", std::int64_t{-9007199254740993}},
                           {"f", 1.1f},
                           {"d", 2.25},
                           {"s", std::string("text")},
                           {"yes", true},
                           {"no", false},
                           {"none", nullptr},
                           {"list", EventJson{Json::array({1, 2})}}};
    // Only the LogEvent call is captured, which is enough because the Game conversion happens
    // inside it. The two messages follow the order of the map.
    testing::internal::CaptureStdout();
    manager->LogEvent("types", params, {AnalyticsTarget::Game, AnalyticsTarget::ParentApp});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Unsupported type for key 'none'\nUnsupported type for key 'list'\n");
    EXPECT_FALSE(log.ContainsFragment("Unsupported type")) << "the conversion message goes to standard output only";

    const Json game = GameEvents()[0]["params"];
    // The Game copy widens the float to a double, so 1.1f shows as 1.100000023841858. Booleans
    // become 1 and 0, and the null and the list are dropped.
    const Json expectedGame = Json::parse(R"([{"name":"i32","int_value":-5},{"name":"i64","int_value":-9007199254740993},
        {"name":"f","double_value":1.100000023841858},{"name":"d","double_value":2.25},{"name":"s","string_value":"text"},
        {"name":"yes","int_value":1},{"name":"no","int_value":0},{"name":"is_vpn","string_value":")" + vpn + R"("}])");
    EXPECT_EQ(game, expectedGame);

    ASSERT_TRUE(WaitForCollected(1));
    const std::string sent = InfoLines("--> Start sending event to main app: ")[0];
    // The parent-app copy keeps what the Game copy drops or changes: the float is written in its
    // short form 1.1, booleans stay booleans, and null and list go along.
    EXPECT_NE(sent.find(R"("params":{"i32":-5,"i64":-9007199254740993,"f":1.1,"d":2.25,"s":"text","yes":true,"no":false,"none":null,"list":[1,2],"is_vpn":")"),
              std::string::npos)
        << sent;
    EXPECT_EQ(Collected()[0]["verdict"], "invalid") << "the collector takes no null or list, and says so";
}

TEST_F(AnalyticsManagerTest, TheParentAppCopyReadsTheMapWhenTheIdArrives) {
    EventParameters params{{"bundle", std::string("b")}};
    manager->LogEvent("shop_shown", params, {AnalyticsTarget::ParentApp, AnalyticsTarget::ParentApp, static_cast<AnalyticsTarget>(7)});
    // Added after LogEvent returned but before any frame ran, and still present in both copies. A
    // caller that reuses its map too early would change events already logged.
    params.Add("source", std::string("added later"));
    ASSERT_TRUE(WaitForCollected(2));
    const Json collected = Collected();
    ASSERT_EQ(collected.size(), 2u) << "a target listed twice sends twice; an unknown one sends nothing";
    for (const auto& r : collected) EXPECT_EQ(r["body"]["events"][0]["params"]["source"], "added later");
}

TEST_F(AnalyticsManagerTest, TheIdQueryOutcomesDecideTheParentAppCopy) {
    // First outcome: with collection switched off, the query ends without an id and without an
    // error.
    Platform::Packages::AnalyticsService::Current().SetAnalyticsCollectionEnabled(false);
    manager->LogEvent("watch_ad", EventParameters{}, {AnalyticsTarget::ParentApp});
    WebTest::PumpFor(*world, 200ms);
    EXPECT_TRUE(Collected().empty());
    EXPECT_TRUE(InfoLines("--> Start sending").empty());
    EXPECT_EQ(log.CountContaining("--> Error"), 0) << "no id: nothing sent, nothing logged";

    // Second outcome: the query fails. A plain file takes the place of the service's directory, so
    // nothing can be stored beneath it, and the new world makes the service start over and meet
    // it. The old manager went with the old world, so a new one is created.
    world.reset();
    fs::remove_all(dir / "analytics");
    std::ofstream(dir / "analytics") << "not a directory";
    world = std::make_unique<Platform::Engine::World>();
    manager = GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
    manager->LogEvent("watch_ad", EventParameters{}, {AnalyticsTarget::ParentApp, AnalyticsTarget::Game});
    // One frame is enough for the failed query to report back on the main thread.
    world->Frame(1.0f / 60.0f);
    const auto errors = std::count_if(log.Entries().begin(), log.Entries().end(), [](const auto& e) {
        return e.level == LogLevel::Error && e.text.starts_with("--> Error retrieving Analytics Instance ID: Cannot");
    });
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(log.Contains("--> LogEventGame: watch_ad")) << "the Game copy goes its own way";
    WebTest::PumpFor(*world, 200ms);
    EXPECT_TRUE(Collected().empty());
}

TEST_F(AnalyticsManagerTest, AManagerGoneBeforeTheIdArrivesSendsNothing) {
    manager->LogEvent("alert_onfire_show", EventParameters{{"interstitials_count", 3}}, {AnalyticsTarget::ParentApp});
    // The object goes before any frame has run, so the id arrives for a manager that no longer
    // exists, and the continuation must notice that.
    GameObject::Destroy(&manager->gameObject());
    WebTest::PumpFor(*world, 200ms);
    EXPECT_TRUE(Collected().empty());
    EXPECT_EQ(AnalyticsManager::instance(), nullptr);
}

TEST_F(AnalyticsManagerTest, ASecondManagerRemovesItself) {
    world->Frame(1.0f / 60.0f);
    GameObject* second = GameObject::Create("AnalyticsManager (2)");
    second->AddComponent<AnalyticsManager>();
    EXPECT_EQ(AnalyticsManager::instance(), manager);
    // No frame runs between adding the component and this check: the duplicate gives itself up
    // while it is being added.
    EXPECT_FALSE(second->IsAlive());
}

class AnalyticsManagerFaultTest : public AnalyticsManagerTest {
protected:
    // Left empty because each test calls Begin itself, with its own faults or TLS. The inherited
    // TearDown still runs at the end, in addition to the calls made in the tests.
    void SetUp() override {}
};

TEST_F(AnalyticsManagerFaultTest, EveryFaultIsLoggedOnceAndNoSecretLeaks) {
    // Each fault is paired with the start of the error line it must produce. An empty text means
    // the request counts as a success. A dropped connection has no HTTP status, so only the prefix
    // is expected.
    const std::pair<const char*, const char*> faults[] = {{"500", "Error: HTTP/1.1 500 Internal Server Error"},
                                                          {"429", "Error: HTTP/1.1 429 Too Many Requests"},
                                                          {"drop", "Error: "},
                                                          {"badjson", ""},
                                                          {"empty", ""},
                                                          {"slow=300", ""}};
    for (const auto& [fault, errorLine] : faults) {
        SCOPED_TRACE(fault);
        // The text before the @ is the fault and the text after it the path it applies to, as in
        // 500@/mp/collect.
        Begin({DevserverTest::MakeFault(std::string(fault) + "@/mp/collect")});
        testing::internal::CaptureStdout();
        manager->LogEvent("two_min_event", EventParameters{{"bundle", std::string("b")}}, {AnalyticsTarget::ParentApp});
        ASSERT_TRUE(WaitForCollected(1));
        // A retry would have to show up in this extra time, as a second outcome or a second
        // record.
        WebTest::PumpFor(*world, 100ms);
        const std::string out = testing::internal::GetCapturedStdout();
        const int outcomes = log.CountContaining("--> Success: ") + log.CountContaining("--> Error: ");
        EXPECT_EQ(outcomes, 1) << "one outcome per request, no retry";
        EXPECT_EQ(Collected().size(), 1u) << "the collector saw the event once";
        if (errorLine[0] != '\0') {
            // Matching from the start of the text keeps the "--> Error: " outcome line from being
            // taken for this one.
            const bool found = std::any_of(log.Entries().begin(), log.Entries().end(),
                                           // clang 14 cannot capture a structured binding, hence the named capture.
                                           [&line = errorLine](const auto& e) { return e.level == LogLevel::Error && e.text.starts_with(line); });
            EXPECT_TRUE(found);
        } else {
            EXPECT_EQ(log.CountContaining("--> Success: "), 1) << "a 200 is a success whatever its body";
        }
        // Nothing a person or a tool reads holds a secret.
        const std::string secret = BuildSettings::Get("api_secret"), token = BuildSettings::Get("api_token");
        for (const auto& e : log.Entries()) {
            EXPECT_EQ(e.text.find(secret), std::string::npos) << e.text;
            EXPECT_EQ(e.text.find(token), std::string::npos) << e.text;
        }
        for (const auto& l : journal) EXPECT_EQ(l.dump().find(secret), std::string::npos) << l.dump();
        EXPECT_EQ(out.find(secret), std::string::npos);
        // The server's own records are searched too, since they hold what was received.
        EXPECT_EQ(peer->Get("/records").dump().find(secret), std::string::npos);
        // The world is shut down before the log and journal are cleared, so lines written during
        // shutdown do not count in the next round.
        TearDown();
        log.Clear();
        journal.clear();
    }
}

TEST_F(AnalyticsManagerFaultTest, ACollectorWhoseCertificateDoesNotVerifyGetsNothing) {
    Begin({}, true);
    BuildSettings::Set("ca_file", "");  // the system's authorities do not vouch for the devserver
    manager->LogEvent("two_min_event", EventParameters{{"bundle", std::string("b")}}, {AnalyticsTarget::ParentApp});
    // WaitForCollected would never succeed here, because it also wants a record and the refused
    // connection leaves none.
    ASSERT_TRUE(WebTest::PumpUntil(*world, [&] { return log.CountContaining("--> Error: ") >= 1; }));
    WebTest::PumpFor(*world, 100ms);
    EXPECT_EQ(log.CountContaining("--> Error: "), 1);
    EXPECT_EQ(log.CountContaining("--> Success: "), 0);
    const bool certificateError = std::any_of(log.Entries().begin(), log.Entries().end(), [](const auto& e) {
        return e.level == LogLevel::Error && e.text.starts_with("Error: ") && e.text.find("certificate") != std::string::npos;
    });
    EXPECT_TRUE(certificateError);
    const std::string secret = BuildSettings::Get("api_secret");
    for (const auto& e : log.Entries()) EXPECT_EQ(e.text.find(secret), std::string::npos) << e.text;
    for (const auto& l : journal) EXPECT_EQ(l.dump().find(secret), std::string::npos) << l.dump();
    EXPECT_EQ(Collected().size(), 0u);
    TearDown();
}

}  // namespace
}  // namespace Brio
