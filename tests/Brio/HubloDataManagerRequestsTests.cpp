// The hub backend reports against the real devserver on loopback, with a real hub store:
// the records the server decrypts, the identity rule, and one callback per request whatever
// the peer does.
#include <gtest/gtest.h>

#include "Platform/Application/IsolatedNetwork.h"

#include "Platform/Packages/AdsSdk.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Brio/Scripts/AdsManager.h"
#include "Brio/Scripts/HubBackendRecords.h"
#include "Brio/Scripts/HubloDataManager.h"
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
using Platform::Engine::LogLevel;

// The server keeps the decrypted record as parsed JSON (its verdict "ok" already says the
// members came in order); compare members and values.
nlohmann::json Plain(const Json& j) { return nlohmann::json::parse(j.dump()); }
// The default json type keeps its keys sorted, so two texts with the same members in a different
// order compare equal.
nlohmann::json Plain(const char* text) { return nlohmann::json::parse(text); }

// A report's on_fire is true when the store's game on fire is this bundle, and false when it is
// another one.
constexpr const char* kBundle = "com.kestrel.coverun";

// Each test calls the hub component, then pumps the world until the callbacks have filled replies,
// and compares what the peer recorded with what was logged. A test that needs another peer calls
// TearDown and then Begin itself.
class HubloRequestsTest : public ::testing::Test {
protected:
    void SetUp() override { Begin({}); }
    // Replies, journal and log are not cleared here, so a test that begins again must empty them
    // itself if it counts from zero. Anything stored earlier, the identity included, is gone with
    // the old directory.
    void Begin(std::vector<Devserver::Fault> faults, bool tls = false) {
        dir = DevserverTest::UniqueTempDir("coverun-hub-requests");
        Platform::Application::Paths::SetDataDir(dir);
        BuildSettings::ResetForTests();
        // The settings are reset before the peer applies its own, and the bundle is set last so
        // that it stays this one.
        peer = std::make_unique<DevserverTest::TestDevServer>(std::move(faults), tls);
        peer->ApplySettings();
        BuildSettings::Set("package_identifier", kBundle);
        // This machine's own network is not what these tests are about.
        HubloDataManager::SetReachabilityProvider([] { return NetworkReachability::ReachableViaLocalAreaNetwork; });
        // Lines are kept as text, so a search for the token covers every key and nested value.
        Platform::Engine::Journal::SetSink([this](const Json& line) { journal.push_back(line.dump()); });
        world = std::make_unique<Platform::Engine::World>();
        hub = GameObject::Create("HubloDataManager")->AddComponent<HubloDataManager>();
    }
    // The world goes first, while the peer is still there, so no component outlives the server it
    // reports to. Each call is matched by one Begin, which is why a test may run the pair in its
    // middle.
    void TearDown() override {
        HubloDataManager::SetReachabilityProvider(nullptr);
        Platform::Engine::Journal::SetSink(nullptr);
        world.reset();
        peer.reset();
        BuildSettings::ResetForTests();
        Platform::Application::Paths::SetDataDir({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    HubStore Store() { return HubStore(HubStore::DefaultPath(), HubStore::Access::Create, HubStore::TOOL_BUSY_TIMEOUT); }
    // Both texts are written as given; an empty one still makes an identity, unlike never having
    // signed in.
    void SignIn(const std::string& user, const std::string& ref) { Store().SignIn(user, ref); }

    // Collects the callback's readings.
    HubloDataManager::ResponseCallback Collect() {
        // A failed request adds an empty optional, so failures count as replies too. The callback
        // holds this and must not run after the fixture is gone.
        return [this](const std::optional<std::string>& r) { replies.push_back(r); };
    }
    // Counts from the last time replies was cleared. It accepts more than n, so a surplus callback
    // does not stall the wait but is left for the exact size checks after it.
    bool WaitReplies(std::size_t n) {
        return WebTest::PumpUntil(*world, [&] { return replies.size() >= n; });
    }
    Json Records(const std::string& path) { return peer->Records(path); }

    Platform::Engine::LogCapture log;
    fs::path dir;
    std::unique_ptr<DevserverTest::TestDevServer> peer;
    std::unique_ptr<Platform::Engine::World> world;
    // Owned by its game object in the world, so it is dangling from world.reset() until the next
    // Begin.
    HubloDataManager* hub = nullptr;
    std::vector<std::optional<std::string>> replies;
    std::vector<std::string> journal;
};

// Whole strings are compared, which fixes member order, the absence of spaces, and that empty
// texts and a negative multiplier are written out, not skipped.
TEST(HubBackendRecords, SerialiseCompactlyInTableOrder) {
    APIRequestUpdateCounterBodyObject counter{"", "cove_run_level_completed", true, -7};
    EXPECT_EQ(counter.ToJson(), R"({"ref_code":"","action":"cove_run_level_completed","on_fire":true,"multiplier":-7})");
    APIRequestAdsInfoBodyObject ad{"u1", "unit", "ABC", "act", false, 1};
    EXPECT_EQ(ad.ToJson(), R"({"user_id":"u1","adUnitIdentifier":"unit","customData":"ABC","action":"act","on_fire":false,"multiplier":1})");
    // Only three members are set, so the rest show their defaults: empty texts, the currency USD
    // and on_fire false.
    APIRequestAdsRevenueBodyObject revenue;
    revenue.user_id = "u1";
    revenue.reward = 0.0123;
    revenue.event_id = "e";
    EXPECT_EQ(revenue.ToJson(), R"({"user_id":"u1","ref_code":"","country":"","currency":"USD","reward":0.0123,"event_id":"e","on_fire":false})");
    // The inner parentheses keep the comma between the braces from splitting the macro's
    // arguments. The quote in x"y must come out escaped.
    EXPECT_EQ((APIRequestBodyObject{"u", "x\"y"}.ToJson()), R"({"user":"u","data":"x\"y"})");
}

TEST_F(HubloRequestsTest, EachReportReachesTheServerWithItsRecord) {
    SignIn("player-1", "REF9");
    // The game on fire is this bundle, so all three records must say on_fire true.
    Store().SetFire(kBundle, std::nullopt, "hublo");

    hub->UpdateCounter("cove_run_level_completed", Collect(), 2);
    hub->UpdateCounterWithAdInfo("troop_blaster_level_completed", "unit-7", "0123456789ABCDEF", Collect(), 1);
    AdInfo info;
    info.AdUnitIdentifier = "3f9a1c7e5b2d4e68";
    info.Revenue = 0.0123;
    Platform::Packages::AdsSettings sdkSettings;
    sdkSettings.countryCode = "FR";  // what the SDK's configuration reports
    // AdInfo is given no country here; the revenue record takes FR from the SDK's current
    // settings, so they must be applied before the report is sent.
    Platform::Packages::AdsSdk::Current().ApplySettings(sdkSettings);
    hub->SendAdsRevenue(info);
    // Only the two reports with a callback are counted here; the revenue report is waited for
    // separately.
    ASSERT_TRUE(WaitReplies(2));
    // The revenue report has no callback: its answer is in once its line is logged (the server
    // may have stored the record a moment before the client read the answer).
    ASSERT_TRUE(WebTest::PumpUntil(
        *world, [&] { return Records("/pre_ads").size() == 1 && log.CountContaining("--> decryptedResponse: ") == 3; }));

    const Json counted = Records("/hallOfFame");
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0]["verdict"], "ok");
    EXPECT_EQ(counted[0]["user"], "player-1");
    // The referral code comes from the sign-in, on_fire from the store, and the multiplier 2 from
    // the call's last argument.
    EXPECT_EQ(Plain(counted[0]["body"]), Plain(R"({"ref_code":"REF9","action":"cove_run_level_completed","on_fire":true,"multiplier":2})"));
    const Json reward = Records("/");
    ASSERT_EQ(reward.size(), 1u);
    EXPECT_EQ(reward[0]["verdict"], "ok");
    EXPECT_EQ(Plain(reward[0]["body"]), Plain(R"({"user_id":"player-1","adUnitIdentifier":"unit-7","customData":"0123456789ABCDEF","action":"troop_blaster_level_completed","on_fire":true,"multiplier":1})"));
    const Json revenue = Records("/pre_ads");
    EXPECT_EQ(revenue[0]["verdict"], "ok");
    EXPECT_EQ(Plain(revenue[0]["body"]), Plain(R"({"user_id":"player-1","ref_code":"REF9","country":"FR","currency":"USD","reward":0.0123,"event_id":"3f9a1c7e5b2d4e68","on_fire":true})"));

    // Both answers verified and handed over as plain text.
    for (const auto& r : replies) {
        ASSERT_TRUE(r);
        EXPECT_TRUE(Json::parse(*r).is_object()) << *r;
    }
    EXPECT_EQ(replies.size(), 2u);
    EXPECT_EQ(log.Count("--> UpdateCounter"), 1);
    EXPECT_EQ(log.Count("--> SendAdInfo"), 1);
    EXPECT_EQ(log.Count("--> SendAdsRevenue"), 1);
    // Two and not three: the revenue report logs neither the identity nor the reachability.
    EXPECT_EQ(log.Count("--> UserID: player-1; RefCode: REF9"), 2);
    EXPECT_EQ(log.Count("--> Reachability: ReachableViaLocalAreaNetwork"), 2);
    // All three answers are decrypted and logged, including the one that has no callback to go to.
    EXPECT_EQ(log.CountContaining("--> decryptedResponse: "), 3);
}

// One of the two texts is enough for a report to be sent; the other goes out as an empty string.
// First the user is missing, then the referral code.
TEST_F(HubloRequestsTest, PartialIdentityFillsTheMissingTextsWithEmpty) {
    SignIn("", "REF9");
    Store().SetFire("com.other.game", std::nullopt, "hublo");
    hub->UpdateCounterWithAdInfo("cove_run_level_completed", "unit", "TOKEN", Collect(), 1);
    ASSERT_TRUE(WaitReplies(1));
    const Json reward = Records("/");
    ASSERT_EQ(reward.size(), 1u);
    EXPECT_EQ(reward[0]["user"], "");
    EXPECT_EQ(reward[0]["body"]["user_id"], "");
    EXPECT_EQ(reward[0]["body"]["on_fire"], false);
    EXPECT_TRUE(log.Contains("--> UserID: ; RefCode: REF9"));

    SignIn("player-2", "");
    // Without this the reply of the first report would satisfy the wait at once, before the second
    // had been answered.
    replies.clear();
    hub->UpdateCounter("cove_run_level_completed", Collect(), 1);
    ASSERT_TRUE(WaitReplies(1));
    // Index 0 is the second report: the first one went to the other path, so this is the only
    // counter record.
    EXPECT_EQ(Records("/hallOfFame")[0]["body"]["ref_code"], "");
    EXPECT_TRUE(replies[0]);
}

TEST_F(HubloRequestsTest, NoIdentityOrNoNetworkSendsNothingAndFailsAtOnce) {
    hub->UpdateCounter("cove_run_level_completed", Collect(), 1);
    hub->UpdateCounterWithAdInfo("cove_run_level_completed", "unit", "TOKEN", Collect(), 1);
    // The callbacks ran inside the calls themselves, so a caller must be ready for its callback
    // before UpdateCounter returns.
    ASSERT_EQ(replies.size(), 2u) << "called back before any frame";
    EXPECT_FALSE(replies[0]);
    EXPECT_FALSE(replies[1]);
    log.Clear();
    hub->SendAdsRevenue(AdInfo{});
    // Without an identity the revenue report stops after its opening line, with no callback and no
    // further log.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].text, "--> SendAdsRevenue");

    // With an identity present, the network is the only reason left for the next reports to fail.
    SignIn("player-1", "REF9");
    HubloDataManager::SetReachabilityProvider([] { return NetworkReachability::NotReachable; });
    replies.clear();
    hub->UpdateCounter("cove_run_level_completed", Collect(), 1);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0]);
    EXPECT_TRUE(log.Contains("--> Reachability: NotReachable"));

    // Read at both steps: a network that goes between the log line and the test stops it.
    int reads = 0;
    HubloDataManager::SetReachabilityProvider([&reads] {
        // The first read, which is logged, says reachable; the second, which decides, says not. A
        // single read used for both would leave reads at 1 and send the report.
        return ++reads == 1 ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
    });
    replies.clear();
    hub->UpdateCounterWithAdInfo("cove_run_level_completed", "unit", "TOKEN", Collect(), 1);
    EXPECT_EQ(reads, 2);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0]);
    EXPECT_TRUE(log.Contains("--> Reachability: ReachableViaLocalAreaNetwork"));

    // Gives a late second callback or a stray request time to show before the counts are taken as
    // final.
    WebTest::PumpFor(*world, std::chrono::milliseconds(200));
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_EQ(Records("/hallOfFame").size(), 0u);
    EXPECT_EQ(Records("/").size(), 0u);
    EXPECT_EQ(Records("/pre_ads").size(), 0u);
}

TEST_F(HubloRequestsTest, WithoutANetworkInterfaceUpTheReportsAreNotTried) {
    SignIn("player-1", "REF9");
    HubloDataManager::SetReachabilityProvider(nullptr);  // the machine's interfaces
    {
        NetworkTest::IsolatedNetwork isolated;
        // Skipping returns from the test body, and TearDown still runs. Without the isolation the
        // machine's real interfaces would decide the result.
        if (!isolated.Entered()) GTEST_SKIP() << isolated.Why();
        EXPECT_EQ(HubloDataManager::InternetReachability(), NetworkReachability::NotReachable);
        hub->UpdateCounter("cove_run_level_completed", Collect(), 1);
        hub->UpdateCounterWithAdInfo("cove_run_level_completed", "unit", "TOKEN", Collect(), 1);
        ASSERT_EQ(replies.size(), 2u) << "none at once, before any frame";
        EXPECT_FALSE(replies[0]);
        EXPECT_FALSE(replies[1]);
        EXPECT_EQ(log.Count("--> Reachability: NotReachable"), 2);
    }
    // Pumped after the isolated scope has closed, so a report that had only been put off would
    // have its chance to go out now.
    WebTest::PumpFor(*world, std::chrono::milliseconds(200));
    EXPECT_EQ(replies.size(), 2u);
    EXPECT_EQ(Records("/hallOfFame").size(), 0u);
    EXPECT_EQ(Records("/").size(), 0u);
    // The lines were dumped without spaces, so this exact text would match any HTTP entry; finding
    // none shows that no request was even begun.
    for (const auto& line : journal) EXPECT_EQ(line.find("\"event\":\"http\""), std::string::npos) << line;
}

// Each fault gets a new peer and one counter report. The callback must come exactly once, with a
// text only if the answer was good, and the token must appear in neither log nor journal.
TEST_F(HubloRequestsTest, EveryFaultGivesOneCallbackWithItsReadingAndNoToken) {
    struct Case {
        const char* fault;
        bool answered;          // the callback gets a text
        bool errorPath;         // the two error lines are logged
        bool decryptedEmpty;    // "--> decryptedResponse: " with empty text
    };
    // A slow answer is still a good one. A bad signature stands apart: the callback gets nothing,
    // yet no error lines appear, only a decrypted response with empty text.
    const Case cases[] = {
        {"slow=300", true, false, false}, {"500", false, true, false},    {"429", false, true, false},    {"empty", false, true, false},
        {"badjson", false, true, false},  {"badsig", false, false, true}, {"drop", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Faults are handed to the server when it is constructed, so every case needs a new one.
        TearDown();
        Begin({DevserverTest::MakeFault(c.fault)});
        log.Clear();
        replies.clear();
        journal.clear();
        // Done after Begin, since the new directory starts with a store that has no identity.
        SignIn("player-1", "REF9");
        const std::string token = BuildSettings::Get("api_token");
        // An empty token would be found in every text, so the searches below mean something only
        // once the token is known to be there.
        ASSERT_EQ(token.size(), 36u);

        hub->UpdateCounter("cove_run_level_completed", Collect(), 1);
        ASSERT_TRUE(WaitReplies(1));
        WebTest::PumpFor(*world, std::chrono::milliseconds(100));
        ASSERT_EQ(replies.size(), 1u) << "exactly one callback";
        EXPECT_EQ(replies[0].has_value(), c.answered);
        // The record is kept even when the answer is spoiled, so a retry would show up as a second
        // one.
        EXPECT_EQ(Records("/hallOfFame").size(), 1u) << "the server saw the completion once: nothing was retried";
        EXPECT_EQ(log.CountContaining("--> Error: ") == 1, c.errorPath);
        bool errorLevel = false;
        for (const auto& e : log.Entries()) {
            // There are two error lines: one starting with the arrow, counted above, and this one
            // at error level without it.
            errorLevel |= e.level == LogLevel::Error && e.text.starts_with("Error: ");
            EXPECT_EQ(e.text.find(token), std::string::npos) << e.text;
        }
        EXPECT_EQ(errorLevel, c.errorPath);
        if (c.decryptedEmpty) {
            EXPECT_TRUE(log.Contains("--> decryptedResponse: "));
        }
        for (const auto& line : journal) EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
}

// First the peer's authority is unknown and the report must fail before any record arrives; then
// it is trusted and the same call succeeds, so trust is the only thing that differs.
TEST_F(HubloRequestsTest, APeerWhoseCertificateDoesNotVerifyIsToldNothing) {
    TearDown();
    Begin({}, true);
    SignIn("player-1", "REF9");
    const std::string token = BuildSettings::Get("api_token");
    // The system's authorities only: the devserver's own does not vouch for it.
    BuildSettings::Set("ca_file", "");
    hub->UpdateCounter("cove_run_level_completed", Collect(), 1);
    ASSERT_TRUE(WaitReplies(1));
    WebTest::PumpFor(*world, std::chrono::milliseconds(100));
    ASSERT_EQ(replies.size(), 1u) << "exactly one callback";
    EXPECT_FALSE(replies[0]);
    EXPECT_EQ(log.CountContaining("--> Error: "), 1);
    // The message has to mention the certificate, so a refused connection or a timeout does not
    // pass for a failed verification.
    const bool certificateError = std::any_of(log.Entries().begin(), log.Entries().end(), [](const auto& e) {
        return e.level == LogLevel::Error && e.text.starts_with("Error: ") && e.text.find("certificate") != std::string::npos;
    });
    EXPECT_TRUE(certificateError);
    for (const auto& e : log.Entries()) EXPECT_EQ(e.text.find(token), std::string::npos) << e.text;
    for (const auto& line : journal) EXPECT_EQ(line.find(token), std::string::npos) << line;
    EXPECT_EQ(Records("/hallOfFame").size(), 0u) << "nothing reached the unverified peer";

    // Trusting the devserver's authority, the same report goes through.
    BuildSettings::Set("ca_file", peer->Server().CaFile().string());
    hub->UpdateCounter("cove_run_level_completed", Collect(), 1);
    // The failed reply was not cleared, so the new one is the second, at index 1.
    ASSERT_TRUE(WaitReplies(2));
    EXPECT_TRUE(replies[1]);
    EXPECT_EQ(Records("/hallOfFame").size(), 1u);
}

}  // namespace
}  // namespace Brio
