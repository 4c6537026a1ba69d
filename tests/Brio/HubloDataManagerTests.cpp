// The hub bridge through the real desktop bridge and a real hub store: failure readings, the
// selection of games for the cross-promotion, launches and tokens.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <set>
#include <thread>

#include "Brio/Scripts/ConfigurationManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Platform/AndroidBridge/Desktop/HubCipher.h"
#include "Support/HubTestEnv.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/RemoteConfig.h"

namespace Brio {
namespace {

using HubTest::HubEnv;
using Platform::AndroidBridge::JavaException;
using Platform::AndroidBridge::JavaType;
using Platform::AndroidBridge::JavaValue;
using Platform::AndroidBridge::Desktop::ContentProviderHelper;
using Platform::AndroidBridge::Desktop::DesktopClass;
using Platform::AndroidBridge::Desktop::DesktopJavaRuntime;
using Platform::AndroidBridge::Desktop::HubStore;
using Platform::Engine::GameObject;
using Platform::Packages::RemoteConfig;

// Only com.g.a has an icon and a store address here; the other four carry just a bundle and a
// title. The bundle com.g.zz, which a later test gives to the hub, is missing on purpose of this
// list.
constexpr const char* kRemoteApps = R"([
  {"bundle":"com.g.a","title":"A","icon_url":"http://127.0.0.1:8787/a.png","google_play":"https://play.example/a"},
  {"bundle":"com.g.b","title":"B"},{"bundle":"com.g.c","title":"C"},{"bundle":"com.g.d","title":"D"},{"bundle":"com.g.e","title":"E"}])";

// A live world with both managers and the remote game list above.
class HubloBridge : public ::testing::Test {
protected:
    // The remote defaults must be in place before the ConfigurationManager component is created,
    // and the manager before the hub component that the tests call. The state file goes to the
    // test's own directory, so remembered values of another run do not mix in.
    void SetUp() override {
        RemoteConfig::Instance().ResetForTests();
        RemoteConfig::Instance().SetStateFile(env.Dir() / "remote_config_state.json");
        RemoteConfig::Instance().SetDefaults({{"apps", kRemoteApps}});
        GameObject::Create("ConfigurationManager")->AddComponent<ConfigurationManager>();
        hub = GameObject::Create("HubloDataManager")->AddComponent<HubloDataManager>();
        // The plug-in's clock stands still at 1,000,000 seconds, so the tests can write period
        // ends as plain numbers: 1,000,500 is 500 seconds ahead, 999,000 is 1,000 seconds ago. A
        // test that needs time to pass sets another clock.
        ContentProviderHelper::SetClock([] { return 1'000'000.0; });
    }
    // The journal sink is shared by the whole process, while the lambdas set by the tests hold
    // references to their local vectors. Taking the sink out here keeps a later journal line from
    // reaching a vector that no longer exists, even when a failed ASSERT left the test early.
    void TearDown() override {
        Platform::Engine::Journal::SetSink(nullptr);
        RemoteConfig::Instance().ResetForTests();
    }

    // A plug-in build whose method `name` answers with `body` instead.
    void ReplacePluginMethod(const std::string& name, std::function<JavaValue()> body) {
        // The work is done on a copy that starts from Definition(), not from the class registered
        // last, so a body set by an earlier call is not in it. A name that matches no method
        // registers the plug-in with its normal bodies.
        DesktopClass plugin = ContentProviderHelper::Definition();
        for (auto& m : plugin.staticMethods) {
            if (m.name == name) m.body = [body](auto*, const auto&) { return body(); };
        }
        DesktopJavaRuntime::Instance().RegisterClass(std::move(plugin));
    }

    // A game without a bundle becomes "?" instead of being skipped, so the result keeps the length
    // and the order of the input and a missing bundle shows up in the comparison.
    static std::vector<std::string> Bundles(const std::vector<HubloGameConfiguration>& games) {
        std::vector<std::string> out;
        for (const auto& g : games) out.push_back(g.bundle.value_or("?"));
        return out;
    }

    // Members are destroyed in reverse order, so the world with its objects goes first and the
    // environment with its directory and store last. Keep this order.
    HubEnv env;
    Platform::Engine::World world;
    // Points to the component added in SetUp; the fixture does not delete it.
    HubloDataManager* hub = nullptr;
};

// Every operation's failure reading, for a hub that cannot answer in the ways the device can fail.
void ExpectEverythingAbsent(const char* situation) {
    // The trace puts the situation into each failure message, since the same checks run for
    // several kinds of broken hub.
    SCOPED_TRACE(situation);
    Platform::Engine::LogCapture log;
    EXPECT_FALSE(HubloDataManager::GetUserID());
    EXPECT_FALSE(HubloDataManager::GetRefCode());
    EXPECT_FALSE(HubloDataManager::GetAllGames());
    EXPECT_FALSE(HubloDataManager::GetCurrentGameOnFire());
    // The period end of 2,000,000 lies after the pinned clock of 1,000,000. The refusal therefore
    // comes from the hub that cannot answer and not from a period in the past.
    EXPECT_FALSE(HubloDataManager::SetNextGameOnFire("com.ferrox.coverun", 2'000'000));
    EXPECT_FALSE(HubloDataManager::SetInterstitialDate("com.ferrox.coverun", 1'000'000, 3600));
    // This call gives no reading to check, so the log capture below is what shows that its failure
    // stays quiet.
    HubloDataManager::SetLastPlayDate("com.ferrox.coverun", 1'000'000);
    EXPECT_TRUE(log.Entries().empty()) << "nothing is logged for a hub failure";
}

// The three situations build on each other: first no file, then a file of 4,096 bytes that is no
// database, then neither file nor plug-in class.
TEST_F(HubloBridge, AHubThatCannotAnswerReadsAsNoneAndFalseWithoutALogLine) {
    ExpectEverythingAbsent("no hub store");
    // The check comes after the writing calls as well as the reading ones, so it also shows that a
    // write does not bring the store into being.
    EXPECT_FALSE(std::filesystem::exists(env.StorePath())) << "the game never creates the hub's store";

    { std::ofstream(env.StorePath(), std::ios::binary) << std::string(4096, '\x7f'); }
    ExpectEverythingAbsent("a damaged store");
    // An unchanged size shows that the damaged file was neither replaced by a fresh database nor
    // extended.
    EXPECT_EQ(std::filesystem::file_size(env.StorePath()), 4096u);

    std::filesystem::remove(env.StorePath());
    DesktopJavaRuntime::Instance().RemoveClass(HubloDataManager::CONTENT_PROVIDER_HELPER);
    ExpectEverythingAbsent("a build without the plug-in");
    // These three are checked in this situation alone: with the plug-in class gone, the VPN
    // question and both cipher calls have nobody to answer them, whatever the store holds.
    EXPECT_FALSE(HubloDataManager::IsVPNEnabled());
    EXPECT_FALSE(HubloDataManager::GetEncryptedData("{}", "key"));
    EXPECT_FALSE(HubloDataManager::GetDecryptedData("x.y", "key"));
}

// An answer can be empty in two ways, as no text at all or as a text of length zero. For the user
// id both read as none, while the cipher text at the end keeps the difference.
TEST_F(HubloBridge, EmptyTextsAndThrowingMethodsReadAsNoneAndFalse) {
    ReplacePluginMethod("getUserId", [] { return JavaValue::Of(std::optional<std::string>("")); });
    ReplacePluginMethod("getRefCode", [] { return JavaValue::Of(std::optional<std::string>("")); });
    ReplacePluginMethod("isVPNEnabled", []() -> JavaValue { throw JavaException("java.lang.SecurityException", "no network permission"); });
    EXPECT_FALSE(HubloDataManager::GetUserID());
    EXPECT_FALSE(HubloDataManager::GetRefCode());
    EXPECT_FALSE(HubloDataManager::IsVPNEnabled());
    ReplacePluginMethod("getUserId", []() -> JavaValue { throw JavaException("java.lang.IllegalStateException", "provider gone"); });
    std::vector<nlohmann::ordered_json> journal;
    // The sink is set just before the failing call, so the first journal line belongs to that call
    // and not to the earlier ones.
    Platform::Engine::Journal::SetSink([&](const nlohmann::ordered_json& line) { journal.push_back(line); });
    EXPECT_FALSE(HubloDataManager::GetUserID());
    // The debug log stays quiet about hub failures; the journal says what failed and why.
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front()["event"], "hub_error");
    EXPECT_EQ(journal.front()["method"], "getUserId");
    EXPECT_EQ(journal.front()["error"], "java.lang.IllegalStateException: provider gone");
    // The error line comes first and the line for the hub call itself last, so a failed call
    // leaves both in the journal.
    EXPECT_EQ(journal.back()["event"], "hub");
    Platform::Engine::Journal::SetSink(nullptr);
    ReplacePluginMethod("encrypt", [] { return JavaValue::Of(std::optional<std::string>("")); });
    EXPECT_EQ(HubloDataManager::GetEncryptedData("{}", "k"), "") << "an empty cipher text is passed on as it is";
}

// The steps depend on each other, because each write changes what the following reads return and
// the clock moves on halfway through.
TEST_F(HubloBridge, ASignedInHubIsReadAndWrittenThroughThePlugin) {
    {
        // The inner block closes this store handle before the bridge opens the store for its own
        // reads.
        HubStore store = env.Store();
        store.SignIn("u-77", "FRIEND5");
        store.ImportGames(HubStore::ParseGameList(R"([{"bundle":"com.ferrox.coverun"},{"bundle":"com.g.b"}])"));
        store.SetFire("com.g.b", 1'000'500.0, "hublo");
    }
    EXPECT_EQ(HubloDataManager::GetUserID(), "u-77");
    EXPECT_EQ(HubloDataManager::GetRefCode(), "FRIEND5");
    EXPECT_EQ(HubloDataManager::GetCurrentGameOnFire(), "com.g.b");
    EXPECT_EQ(HubloDataManager::GetAllGames(), R"([{"bundle":"com.ferrox.coverun"},{"bundle":"com.g.b"}])");
    HubloDataManager::SetLastPlayDate("com.ferrox.coverun", 999'000);
    // The date comes back as the number 999000.0, and com.g.b, which was not played, gets no
    // lastPlayDate key instead of a zero.
    EXPECT_EQ(HubloDataManager::GetAllGames(), R"([{"bundle":"com.ferrox.coverun","lastPlayDate":999000.0},{"bundle":"com.g.b"}])");
    // The fire of com.g.b ends at 1,000,500 and the clock says 1,000,000, so the other game's
    // interstitial date is refused.
    EXPECT_FALSE(HubloDataManager::SetInterstitialDate("com.ferrox.coverun", 1'000'000, 60)) << "com.g.b is on fire";
    // This is 100 seconds after the end of the fire, so the same kind of request for an
    // interstitial date is accepted below.
    ContentProviderHelper::SetClock([] { return 1'000'600.0; });
    EXPECT_FALSE(HubloDataManager::GetCurrentGameOnFire()) << "its period ended";
    EXPECT_TRUE(HubloDataManager::SetInterstitialDate("com.ferrox.coverun", 1'000'600, 60));
    // The bundle passed in is the game that asks, and the answer names the game that was chosen.
    // With two games in the hub, that is com.g.b. The new end of 1,002,400 is 1,800 seconds after
    // the clock.
    EXPECT_EQ(HubloDataManager::SetNextGameOnFire("com.ferrox.coverun", 1'002'400), "com.g.b");
    EXPECT_EQ(HubloDataManager::GetCurrentGameOnFire(), "com.g.b");
    // The clock still says 1,000,600, so this end is 600 seconds too early.
    EXPECT_FALSE(HubloDataManager::SetNextGameOnFire("com.ferrox.coverun", 1'000'000)) << "a period in the past is refused";
    HubloDataManager::SetLastPlayDate("com.x;rm -rf ~", 1);  // refused by the hub, silently
}

// Each env.Store() here is a temporary that is gone at the end of its statement, so the reads in
// between meet a store changed by someone else. A bridge that kept the first answer or the first
// file open would fail here.
TEST_F(HubloBridge, EveryReadSeesTheStoreAsItIsNowEvenWhenItIsReplaced) {
    env.Store().SignIn("u-1", "");
    EXPECT_EQ(HubloDataManager::GetUserID(), "u-1");
    env.Store().SignIn("u-2", "");
    EXPECT_EQ(HubloDataManager::GetUserID(), "u-2");

    // SQLite can keep recent changes in the -wal and -shm files beside the database, so they go
    // together with it; leftovers could be taken up by the new file of the same name. Removing a
    // file that is not there is no error.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(env.StorePath().string() + suffix);
    EXPECT_FALSE(HubloDataManager::GetUserID()) << "the hub was uninstalled";
    env.Store().SignIn("u-3", "");
    EXPECT_EQ(HubloDataManager::GetUserID(), "u-3") << "a new store file is opened anew";

    // SQLite is used directly to change the version number in the file while leaving its contents
    // as they were, so the version is the sole reason for the refusal.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(env.StorePath().c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA user_version = 9", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_FALSE(HubloDataManager::GetUserID()) << "a store upgraded by a newer hub is not read";
}

// With com.g.a on fire, the others have the dates e none, c 100, d 100 and b 300. The three lowest
// are e, c and d; b falls out, and the tie between c and d keeps the hub's order.
TEST_F(HubloBridge, TheOtherGamesAreTheThreeLeastRecentlyPlayedWithoutTheGameOnFire) {
    env.Store().ImportGames(HubStore::ParseGameList(R"([{"bundle":"com.g.a","lastPlayDate":50},{"bundle":"com.g.b","lastPlayDate":300},
        {"bundle":"com.g.c","lastPlayDate":100},{"bundle":"com.g.d","lastPlayDate":100},{"bundle":"com.g.e"}])"));
    env.Store().SetFire("com.g.a", std::nullopt, "hublo");

    const std::vector<HubloGameConfiguration> others = hub->GetOtherGamesToPlay();
    EXPECT_EQ(Bundles(others), (std::vector<std::string>{"com.g.e", "com.g.c", "com.g.d"}));
    ASSERT_EQ(others.size(), 3u);
    EXPECT_EQ(others[1].title, "C") << "texts come from the remote list";
    EXPECT_EQ(others[1].lastPlayDate, 100) << "dates come from the hub";
    // A game without a date counts as 0, which is what puts com.g.e in front of the games that
    // were played.
    EXPECT_EQ(others[0].lastPlayDate, 0);

    const std::optional<HubloGameConfiguration> next = hub->GetNextGameToPlay();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->bundle, "com.g.a");
    EXPECT_EQ(next->iconURL, "http://127.0.0.1:8787/a.png");
    EXPECT_EQ(next->GooglePlayURL, "https://play.example/a");

    // Two games besides the one on fire, and one the remote list does not know.
    env.Store().ImportGames(HubStore::ParseGameList(R"([{"bundle":"com.g.a"},{"bundle":"com.g.zz"},{"bundle":"com.g.c"},{"bundle":"com.g.b"}])"));
    // Importing a new list leaves the fire on com.g.a. The unknown com.g.zz is dropped without a
    // gap, and as no game has a date, the rest stay in the hub's order: c before b, not
    // alphabetical.
    EXPECT_EQ(Bundles(hub->GetOtherGamesToPlay()), (std::vector<std::string>{"com.g.c", "com.g.b"}));

    // No remote list: nothing to show.
    RemoteConfig::Instance().SetDefaults({});
    // The change of defaults takes effect on the next call, without creating the managers again.
    // The hub still has its games and its fire, so the missing remote list alone empties both
    // results.
    EXPECT_TRUE(hub->GetOtherGamesToPlay().empty());
    EXPECT_FALSE(hub->GetNextGameToPlay());
}

TEST_F(HubloBridge, WithoutAGameOnFireTheHubListIsNotAskedFor) {
    env.Store().ImportGames(HubStore::ParseGameList(R"([{"bundle":"com.g.b"}])"));
    std::vector<std::string> methods;
    Platform::Engine::Journal::SetSink([&](const nlohmann::ordered_json& line) {
        if (line["event"] == "hub") methods.push_back(line["method"].get<std::string>());
    });
    EXPECT_FALSE(hub->GetNextGameToPlay());
    EXPECT_TRUE(hub->GetOtherGamesToPlay().empty());
    // One question per call and no request for the list: with no game on fire, both methods stop
    // after the first answer. The store does hold a game, so an empty store is not the reason.
    EXPECT_EQ(methods, (std::vector<std::string>{"getCurrentGameOnFire", "getCurrentGameOnFire"}));
}

// Sixteen hexadecimal digits hold 64 bits, so a repeat among 200 tokens is practically impossible
// by chance and would point to a reused seed or input.
TEST_F(HubloBridge, TokensAreFreshUpperCaseHexDigests) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string token = hub->GenerateRandomStringUsingMD5(16);
        ASSERT_EQ(token.size(), 16u);
        EXPECT_EQ(token.find_first_not_of("0123456789ABCDEF"), std::string::npos) << token;
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 200u);
    const std::string whole = hub->GenerateRandomStringUsingMD5(32);
    EXPECT_EQ(whole.size(), 32u);
    EXPECT_EQ(whole.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // An MD5 digest has 128 bits, which is 32 hexadecimal digits, so a request for 40 gives 32 and
    // is not padded.
    EXPECT_EQ(hub->GenerateRandomStringUsingMD5(40).size(), 32u);
}

// Waits (a real process is starting) until `file` has content.
std::string AwaitFile(const std::filesystem::path& file) {
    // Gives up after 500 rounds of 10 milliseconds, about five seconds, and returns an empty text,
    // which then fails the caller's comparison.
    for (int i = 0; i < 500; ++i) {
        std::string text = HubEnv::ReadFile(file);
        // A text that does not yet end in a newline may still be being written, so it is read
        // again.
        if (!text.empty() && text.back() == '\n') return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

TEST_F(HubloBridge, LaunchAppStartsTheRegisteredProgramWithItsExtraAndNoShellReading) {
    // In the registered command the shell takes the output path as $0, and whatever the launch
    // appends becomes "$@". The file therefore shows exactly which arguments were added and where
    // one ends and the next begins.
    const std::filesystem::path out = env.Dir() / "launched.txt";
    // The registered program writes its arguments one per line; the extras reach it verbatim.
    env.Store().RegisterApp("com.ferrox.hublo", {"/bin/sh", "-c", "printf '%s\\n' \"$@\" > \"$0\"", out.string()});
    env.Store().RegisterApp("com.ferrox.widget", {});

    EXPECT_TRUE(HubloDataManager::CanOpenURL("com.ferrox.hublo"));
    EXPECT_FALSE(HubloDataManager::CanOpenURL("com.ferrox.widget")) << "installed without a launcher entry";
    EXPECT_FALSE(HubloDataManager::CanOpenURL("com.ferrox.missing"));

    hub->LaunchApp("com.ferrox.hublo", std::string("action"), std::string("TapJoy; touch /tmp/pwned"));
    // The semicolon and the command behind it arrive inside one argument, which shows that the
    // value was not read by a shell on its way.
    EXPECT_EQ(AwaitFile(out), "--extra\naction=TapJoy; touch /tmp/pwned\n");

    // Without this removal, AwaitFile could return at once with the text of the first launch.
    std::filesystem::remove(out);
    hub->LaunchApp("com.ferrox.hublo", std::string("action"), std::nullopt);
    // With no arguments, printf still uses its format once with an empty value, so a launch
    // without extra leaves a single newline.
    EXPECT_EQ(AwaitFile(out), "\n") << "a key without a value launches without extra";

    Platform::Engine::LogCapture log;
    hub->LaunchApp("com.ferrox.missing");
    hub->LaunchApp("com.ferrox.widget");
    EXPECT_TRUE(log.Entries().empty()) << "a package without launch intent does nothing";
}

// The app is registered with a command, so it passes as launchable, and the failure comes when the
// program is started. That gives one log line, unlike a package without launch intent, which stays
// silent.
TEST_F(HubloBridge, LaunchingAProgramThatIsGoneIsReportedNotFatal) {
    env.Store().RegisterApp("com.g.gone", {(env.Dir() / "no-such-program").string()});
    Platform::Engine::LogCapture log;
    hub->LaunchApp("com.g.gone");
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].text.find("--> LaunchApp: android.content.ActivityNotFoundException"), std::string::npos) << log.Entries()[0].text;
}

TEST_F(HubloBridge, EncryptAndDecryptGoThroughThePluginWithWholeKeyTexts) {
    const auto client = *Platform::AndroidBridge::Desktop::HubCipher::GenerateKeyPair(2048);
    const std::string body = R"({"ref_code":"","action":"cove_run_level_completed","on_fire":false,"multiplier":1})";
    const std::optional<std::string> sealed = HubloDataManager::GetEncryptedData(body, client.publicKeyPem);
    ASSERT_TRUE(sealed && !sealed->empty());
    // The result is opened with HubCipher and the private key, not through the bridge, so the two
    // directions are tested apart from each other.
    EXPECT_EQ(Platform::AndroidBridge::Desktop::HubCipher::Decrypt(*sealed, client.privateKeyPem), body);
    // The result here is a present but empty text, not none: the plug-in answered, and the bridge
    // hands its answer on.
    EXPECT_EQ(HubloDataManager::GetEncryptedData(body, "not a key"), "") << "an unusable key gives an empty cipher text";

    const std::string signedText = *Platform::AndroidBridge::Desktop::HubCipher::Sign("{\"ok\":true}", client.privateKeyPem);
    EXPECT_EQ(HubloDataManager::GetDecryptedData(signedText, client.publicKeyPem), "{\"ok\":true}");
    // One extra character at the end is enough to make the signed text invalid, and the bridge
    // reads that as none.
    EXPECT_FALSE(HubloDataManager::GetDecryptedData(signedText + "A", client.publicKeyPem));
    EXPECT_FALSE(HubloDataManager::GetDecryptedData(signedText, "-----BEGIN PUBLIC KEY-----\nxx\n-----END PUBLIC KEY-----\n"));
}

TEST_F(HubloBridge, ASecondManagerDestroysItself) {
    GameObject* second = GameObject::Create("HubloDataManager");
    auto* duplicate = second->AddComponent<HubloDataManager>();
    EXPECT_EQ(HubloDataManager::instance(), hub);
    // The second object is already dead when AddComponent returns, without a frame in between, and
    // the first manager stays the instance.
    EXPECT_FALSE(second->IsAlive());
    (void)duplicate;
    EXPECT_TRUE(hub->gameObject().SurvivesSceneLoad());
    EXPECT_TRUE(hub->isGamePaused);
}

}  // namespace
}  // namespace Brio
