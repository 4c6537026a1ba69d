// Cold starts of the whole game in this process, against real peers: the devserver on a
// loopback port, a closed port, broken files, small or read-only file systems. Every start must
// reach a main menu that takes input, say what went wrong in one clear line, and keep the
// player's level and coins.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "App/GameApp.h"
#include "Brio/Scripts/AdsManager.h"
#include "Brio/Scripts/AnalyticsManager.h"
#include "Brio/Scripts/ConfigurationManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Kestrel Core/Modules/Initialiser/Scripts/Initialiser.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/RemoteConfig.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/Prefs/StoreTestDir.h"
#include "Platform/TemplateCore/CurrenciesController.h"
#include "Platform/TemplateCore/LoadingScreen.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/SaveInt.h"
#include "Platform/TemplateCore/UIController.h"
#include "Game/Scripts/UI/UIMainMenu.h"
#include "Support/TestDevServer.h"

namespace {

namespace fs = std::filesystem;
using Platform::Engine::LogCapture;
using Platform::TemplateCore::SaveController;
using Platform::TemplateCore::SaveInt;

constexpr int kSavedLevel = 5;
constexpr int kSavedCoins = 123;

// The player's save as a run left it: level index 5 and 123 coins.
void WritePlayerSave(const fs::path& dir) {
    // SaveController is shared by the whole process, so it is reset onto the directory both before
    // and after. The game started next then goes through its own Init with the file, not with save
    // objects left over from here.
    SaveController::ResetForTests(dir);
    SaveController::Init(false, false, -1);
    SaveController::GetSaveObject<SaveInt>("Level Number").Value = kSavedLevel;
    SaveController::GetSaveObject<SaveInt>("currency:0").Value = kSavedCoins;
    SaveController::MarkAsSaveIsRequired();
    // A failed assertion returns from this helper alone. When it is called from SetUp, gtest sees
    // the fatal failure and does not run the test body.
    ASSERT_TRUE(SaveController::Save(true));
    SaveController::ResetForTests(dir);
}

std::pair<int, int> ReadPlayerSave(const fs::path& dir) {
    SaveController::ResetForTests(dir);
    SaveController::Init(false, false, -1);
    // The pair holds copies of the two numbers, so it stays valid after the reset below.
    const auto read = std::pair{SaveController::GetSaveObject<SaveInt>("Level Number").Value, SaveController::GetSaveObject<SaveInt>("currency:0").Value};
    SaveController::ResetForTests(dir);
    return read;
}

// Returns the raw bytes, so a test can show that the file's content did not change at all. A file
// that cannot be opened gives an empty string.
std::string ReadPlayerSaveFile(const fs::path& dir) {
    std::ifstream in(dir / "save.json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every test starts from a fresh data directory holding the known save. The services the game uses
// are process-wide, so they are reset on both sides of a test; otherwise one case's configuration,
// preferences or paths would reach the next.
class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Packages::RemoteConfig::Instance().ResetForTests();
        Platform::Prefs::Prefs::ResetForTests();
        WritePlayerSave(data.Path());
        // Taken before any game runs, as the reference for byte comparisons later.
        savedFile = ReadPlayerSaveFile(data.Path());
    }
    const std::string& SavedFile() const { return savedFile; }
    // The sink goes first: a test may install one that refers to its own local variables, and
    // those are already gone when this runs. The data path is cleared because the temporary
    // directory goes away with the fixture.
    void TearDown() override {
        Platform::Engine::Journal::SetSink(nullptr);
        Platform::Packages::RemoteConfig::Instance().ResetForTests();
        SaveController::ResetForTests();
        Platform::Prefs::Prefs::ResetForTests();
        Platform::Application::BuildSettings::ResetForTests();
        Platform::Application::Paths::SetDataDir({});
    }

    // The settings are written to disk at the moment of this call, so a test must fill them in
    // beforehand. With no settings, no file is written and the option keeps its default.
    App::Options Headless(const fs::path& dataDir) {
        App::Options o;
        o.headless = true;
        o.seed = 11;
        o.dataDir = dataDir.string();
        if (!settings.empty()) {
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the game opens it.
            std::ofstream(overlay.Path() / "settings.json") << settings.dump();
            o.settings = (overlay.Path() / "settings.json").string();
        }
        return o;
    }

    // Runs frames, with real time passing between them as the peers need it, until the main
    // menu shows with the loading screen gone, for at most 15 s of real time; the game time
    // it took, or a negative number.
    static double RunToMenu(App::GameApp& app) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            // Game time moves by a fixed step whatever the real time spent. Sixty frames are one
            // second of game time but may pass in far less real time, which is why the deadline is
            // on the steady clock and the result is in game time.
            app.Frame(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            auto* menu = Platform::TemplateCore::UIController::GetPage<Kestrel::UIMainMenu>();
            auto* loading = Platform::TemplateCore::LoadingScreen::Instance();
            // Both pointers are checked because early frames may come before the page or the
            // loading screen exists.
            if (menu && menu->IsPageDisplayed() && loading && !loading->IsShown()) return app.World().TimeSeconds();
        }
        return -1;
    }

    StoreTest::TempDir data;
    // Settings and the files a case makes up are kept apart from the player's data directory.
    StoreTest::TempDir overlay;
    nlohmann::json settings = nlohmann::json::object();
    std::string savedFile;
};

// The settings a case runs with, and the one line it must log.
struct FaultCase {
    const char* name;
    // Runs before the settings are written out. It may also put files into the scratch directory
    // and point a setting at them.
    std::function<void(nlohmann::json& settings, const fs::path& scratch)> arrange;
    const char* line;          // a fragment of the one line that says what went wrong
    const char* notExpected;   // a line that must not appear, or null
};

TEST_F(Startup, EveryBrokenPeerOrSettingStillReachesTheMenuWithOneClearLineAndKeepsTheSave) {
    // The delay is far beyond the 1.5 second timeout its case sets, so the timeout has to end the
    // wait. Both servers are declared outside the loop and stay up for all the cases.
    DevserverTest::TestDevServer slow({DevserverTest::MakeFault("slow=6000@/remote-config")});
    DevserverTest::TestDevServer throttling({DevserverTest::MakeFault("429@/remote-config")});
    // The lambdas in the table capture these strings by reference, so they must live as long as
    // the table.
    const std::string slowUrl = slow.Base() + "/remote-config";
    const std::string throttledUrl = throttling.Base() + "/remote-config";
    const FaultCase cases[] = {
        {"configuration server unreachable", [](auto& s, auto&) { s["remote_config_url"] = "http://127.0.0.1:1/remote-config"; },
         "Fetch failed for unknown reason", "Fetch completed successfully!"},
        {"configuration slower than the fetch timeout",
         [&](auto& s, auto&) {
             s["remote_config_url"] = slowUrl;
             s["remote_config_fetch_timeout_seconds"] = "1.5";
         },
         "had no answer after 1.5 s; the current values stay", "Fetch completed successfully!"},
        {"fetch timeout setting that is no number", [](auto& s, auto&) { s["remote_config_fetch_timeout_seconds"] = "soon"; },
         "[Remote Config] A fetch timeout must be a positive number of seconds; it stays 10 s", nullptr},
        {"configuration throttled", [&](auto& s, auto&) { s["remote_config_url"] = throttledUrl; }, "Fetch throttled until ",
         "Fetch completed successfully!"},
        {"configuration answering garbage",
         [](auto& s, const fs::path& scratch) {
             // Broken twice over, by a control character at the front and an array that never
             // closes, so no JSON parser can accept it. The address setting takes a plain file
             // path here.
             std::ofstream(scratch / "garbage.json") << "\x01{\"ad_setup\": [unclosed";
             s["remote_config_url"] = (scratch / "garbage.json").string();
         },
         "Fetch encountered an error.", "Remote data loaded and ready"},
        {"ads SDK failing to initialise",
         [](auto& s, const fs::path& scratch) {
             std::ofstream(scratch / "ads.json") << R"({"initialization_error": "no ad services on this device"})";
             s["ads_sdk_settings"] = (scratch / "ads.json").string();
         },
         "[Ads SDK] Initialisation failed: no ad services on this device", nullptr},
        {"malformed banner ad unit", [](auto& s, auto&) { s["ad_unit_banner_id"] = "A1B2C3D4E5F60718"; },
         "--> Build setting ad_unit_banner_id is not an ad unit id", nullptr},
        {"short interstitial ad unit", [](auto& s, auto&) { s["ad_unit_interstitial_id"] = "3f9a1c7e"; },
         "--> Build setting ad_unit_interstitial_id is not an ad unit id", nullptr},
        {"malformed public key", [](auto& s, auto&) { s["client_public_key"] = "-----BEGIN PUBLIC KEY-----\nnot*base64\n-----END PUBLIC KEY-----"; },
         "--> Build setting client_public_key is not a PEM public key", nullptr},
        {"malformed API token", [](auto& s, auto&) { s["api_token"] = "not-a-token"; }, "--> Build setting api_token is not in UUID form",
         nullptr},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The configuration service outlives each game. Without this reset, the throttled case
        // could still be holding back the fetches of the cases after it.
        Platform::Packages::RemoteConfig::Instance().ResetForTests();
        // Starts from empty settings, so each case has just the one fault it arranges.
        settings = nlohmann::json::object();
        c.arrange(settings, overlay.Path());
        ASSERT_FALSE(fs::exists(data.Path() / "hub.sqlite3")) << "every case runs without a hub store";
        LogCapture log;
        {
            // The inner block destroys the game before the save is read, so the check below sees
            // what a finished run left on disk.
            App::GameApp app(Headless(data.Path()));
            ASSERT_TRUE(app.Start());
            EXPECT_GE(RunToMenu(app), 0.0) << "the main menu never took input";
            // Exactly one: a missing line and a repeated one both fail the case.
            EXPECT_EQ(log.CountContaining(c.line), 1);
            if (c.notExpected) {
                EXPECT_EQ(log.CountContaining(c.notExpected), 0);
            }
            app.Shutdown();
        }
        Platform::Prefs::Prefs::ResetForTests();
        EXPECT_EQ(ReadPlayerSave(data.Path()), std::pair(kSavedLevel, kSavedCoins));
    }
}

TEST_F(Startup, AReachableConfigurationIsFetchedWithoutCacheAndActivatedBeforeTheSceneLoads) {
    DevserverTest::TestDevServer server;
    settings["remote_config_url"] = server.Base() + "/remote-config";
    std::vector<std::string> order;
    // The journal and the log are separate channels. Both append to the same list, so its order
    // shows how their events interleave.
    Platform::Engine::Journal::SetSink([&](const nlohmann::ordered_json& line) {
        if (line["event"] == "loading" && line["stage"] == "cover") order.push_back("cover");
        if (line["event"] == "loading" && line["stage"] == "shown") order.push_back("loading");
        // The line is const, so indexing needs the key to be there. An ad event without a format
        // or stage gets an empty string from value() instead.
        if (line["event"] == "ad" && line.value("format", "") == "banner" && line.value("stage", "") == "shown") order.push_back("banner");
    });
    LogCapture log;
    const int logListener = Platform::Engine::Log::AddListener([&](Platform::Engine::LogLevel, std::string_view text) {
        if (text == "Fetching data..." || text == "Fetch completed successfully!" || text.starts_with("Remote data loaded and ready")) {
            // Fourteen characters are enough to tell the three texts apart: "Fetching data..."
            // becomes "Fetching data." and "Fetch completed successfully!" becomes "Fetch
            // complete".
            order.emplace_back(text.substr(0, 14));
        }
    });
    {
        App::GameApp app(Headless(data.Path()));
        ASSERT_TRUE(app.Start());
        ASSERT_GE(RunToMenu(app), 0.0);
        // RunToMenu returns as soon as the loading screen is gone. Another half second of game
        // time lets the banner show.
        for (int i = 0; i < 30; ++i) app.Frame(1.0f / 60.0f);
        EXPECT_EQ(log.CountContaining("ad_setup: "), 1);
        app.Shutdown();
    }
    // Removed here so that the second start below adds none of its log lines to the list.
    Platform::Engine::Log::RemoveListener(logListener);
    const std::vector<std::string> expected = {"Fetching data.", "cover", "Fetch complete", "Remote data lo", "loading", "banner"};
    // The cover comes up while the fetch is still running, and the loading stage ends only after
    // the fetched data is ready.
    EXPECT_EQ(order, expected);
    // Zero cache expiry: a second start fetches again.
    Platform::Packages::RemoteConfig::Instance().ResetForTests();
    {
        LogCapture again;
        App::GameApp app(Headless(data.Path()));
        ASSERT_TRUE(app.Start());
        ASSERT_GE(RunToMenu(app), 0.0);
        EXPECT_EQ(again.Count("Fetch completed successfully!"), 1);
        app.Shutdown();
    }
    // One request per start. The server outlives both games, so its record covers the two.
    EXPECT_EQ(server.Records("/remote-config").size(), 2u);
}

// A configuration that takes longer than the old two-second grace is still waited for: the
// game scene loads after the fetch has ended and its values are the ones in force for the
// first level, and all the while the screen shows the loading screen's cover, never the sea.
TEST_F(Startup, TheStartupWaitsForASlowFetchBehindTheLoadingCover) {
    DevserverTest::TestDevServer slow({DevserverTest::MakeFault("slow=2600@/remote-config")});
    settings["remote_config_url"] = slow.Base() + "/remote-config";
    LogCapture log;
    App::GameApp app(Headless(data.Path()));
    ASSERT_TRUE(app.Start());
    bool coverWhileFetching = true;
    int fetchingFrames = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!Kestrel::Initialiser::IsStartInitialized() && std::chrono::steady_clock::now() < deadline) {
        app.Frame(1.0f / 60.0f);
        // Only frames that end with the fetch still running are judged; those before it starts and
        // after it ends are passed over.
        if (!Platform::Packages::RemoteConfig::Instance().FetchInFlight()) continue;
        const auto* loading = Platform::TemplateCore::LoadingScreen::Instance();
        ++fetchingFrames;
        // One bad frame turns the flag false for good. The alpha must be exactly 1, so even the
        // start of a fade during the fetch fails.
        coverWhileFetching = coverWhileFetching && loading && loading->IsShown() && loading->Alpha() == 1.0f;
        // The loop condition was tested before this frame ran, so this catches the flag being set
        // during the frame itself.
        EXPECT_FALSE(Kestrel::Initialiser::IsStartInitialized()) << "the game scene waits for the fetch";
    }
    // The cover flag starts out true and would stay so if no frame had been counted. This count
    // shows that it was really put to the test.
    EXPECT_GT(fetchingFrames, 60) << "the fetch took a while";
    EXPECT_TRUE(coverWhileFetching) << "the cover shows from the first frame of the fetch";
    ASSERT_GE(RunToMenu(app), 0.0);
    EXPECT_EQ(log.Count("Fetch completed successfully!"), 1);
    EXPECT_EQ(log.CountContaining("Remote data loaded and ready"), 1);
    ASSERT_NE(Brio::ConfigurationManager::instance(), nullptr);
    EXPECT_TRUE(Brio::ConfigurationManager::instance()->AdsIsInterstitialLevelStartEnabled()) << "the served rules are in force";
    app.Shutdown();
}

TEST_F(Startup, ASecondStartupComponentOnlyFetchesAgainAndTheSceneLoadsOnce) {
    App::GameApp app(Headless(data.Path()));
    ASSERT_TRUE(app.Start());
    ASSERT_GE(RunToMenu(app), 0.0);
    // Kept to compare by address after the second component has run.
    Brio::AdsManager* ads = Brio::AdsManager::instance();
    ASSERT_NE(ads, nullptr);
    ASSERT_NE(Brio::AnalyticsManager::instance(), nullptr);
    ASSERT_NE(Brio::ConfigurationManager::instance(), nullptr);
    ASSERT_NE(Brio::HubloDataManager::instance(), nullptr);
    // A later manager of a kind that exists goes away by itself.
    Platform::Engine::ObjectTemplates::Instantiate("HubloDataManager");
    // The duplicate needs a frame to remove itself before the managers are counted.
    app.Frame(1.0f / 60.0f);
    EXPECT_EQ(app.World().FindObjectsOfType<Brio::HubloDataManager>(true).size(), 1u);
    int loads = 0;
    // Added after the first start is over, so only a further scene load would be counted.
    app.World().Scenes().sceneLoaded.Add([&](const std::string&) { ++loads; });
    LogCapture log;
    auto* second = Platform::Engine::GameObject::Create("Initialiser2")->AddComponent<Kestrel::Initialiser>();
    // Four seconds of game time, to give an unwanted second load room to show itself.
    for (int i = 0; i < 240; ++i) app.Frame(1.0f / 60.0f);
    EXPECT_EQ(log.Count("Fetching data..."), 1);
    EXPECT_EQ(loads, 0) << "the game scene is requested once per process";
    EXPECT_EQ(Brio::AdsManager::instance(), ads) << "the managers are kept, not made again";
    EXPECT_TRUE(Kestrel::Initialiser::IsInititalized());
    Platform::Engine::GameObject::Destroy(&second->gameObject());
    // The flag is checked after a frame, once the destruction has been carried out. The first
    // component is still there, yet the shared flag is cleared.
    app.Frame(1.0f / 60.0f);
    EXPECT_FALSE(Kestrel::Initialiser::IsInititalized()) << "destroying any start-up component clears the flag";
    EXPECT_TRUE(Kestrel::Initialiser::IsStartInitialized()) << "the requested load is never forgotten";
    app.Shutdown();
}

TEST_F(Startup, LosingFocusWritesAMarkedSaveOnceAndAnUnmarkedOneNotAtAll) {
    App::GameApp app(Headless(data.Path()));
    ASSERT_TRUE(app.Start());
    ASSERT_GE(RunToMenu(app), 0.0);
    LogCapture log;
    app.World().PostFocus(false);
    // Focus changes are posted, and the frame after them is what handles them.
    app.Frame(1.0f / 60.0f);
    EXPECT_EQ(log.Count("[Save Controller]: Game is saved!"), 0) << "nothing was marked, nothing is written";
    EXPECT_EQ(ReadPlayerSaveFile(data.Path()), SavedFile());

    Platform::TemplateCore::CurrenciesController::Add(Platform::TemplateCore::CurrencyType::Coins, 7);
    ASSERT_TRUE(SaveController::IsSaveRequired());
    // Focus comes back first, so that the next loss is a real change. One frame handles both, and
    // only the loss may write, which gives a single save line.
    app.World().PostFocus(true);
    app.World().PostFocus(false);
    app.Frame(1.0f / 60.0f);
    EXPECT_FALSE(SaveController::IsSaveRequired());
    EXPECT_EQ(log.Count("[Save Controller]: Game is saved!"), 1);
    app.Shutdown();
    Platform::Prefs::Prefs::ResetForTests();
    // Read back from disk after shutdown: 123 + 7 = 130 coins, with the level unchanged.
    EXPECT_EQ(ReadPlayerSave(data.Path()), std::pair(kSavedLevel, kSavedCoins + 7));
}

TEST_F(Startup, SigtermQuitsFromTheFrameLoopAfterSavingTheGame) {
    // The quit flag is static, so one left by an earlier signal would end this run too soon.
    App::GameApp::ClearQuitSignalForTests();
    // Must come before the raise below: with the default action, SIGTERM would end the whole test
    // process.
    App::GameApp::InstallQuitSignalHandlers();
    {
        App::GameApp app(Headless(data.Path()));
        ASSERT_TRUE(app.Start());
        ASSERT_GE(RunToMenu(app), 0.0);
        Platform::TemplateCore::CurrenciesController::Add(Platform::TemplateCore::CurrencyType::Coins, 5);
        LogCapture log;
        // raise returns only after the handler has run in this thread, so the flag can be checked
        // on the next line without waiting.
        std::raise(SIGTERM);
        EXPECT_TRUE(App::GameApp::QuitSignalReceived());
        EXPECT_FALSE(app.QuitRequested()) << "the handler only sets the flag";
        app.Frame(1.0f / 60.0f);
        EXPECT_TRUE(app.QuitRequested());
        EXPECT_EQ(log.Count("Quitting on SIGTERM: the game is saved first"), 1);
        EXPECT_FALSE(SaveController::IsSaveRequired()) << "the quit handlers saved before the loop ends";
        app.Shutdown();
    }
    // Signal handlers belong to the process. Both signals get their default action back, so that
    // later tests can be interrupted as usual.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    App::GameApp::ClearQuitSignalForTests();
    Platform::Prefs::Prefs::ResetForTests();
    EXPECT_EQ(ReadPlayerSave(data.Path()), std::pair(kSavedLevel, kSavedCoins + 5));
}

// A tmpfs of `kilobytes` on a fresh directory; skips the test where mounting is not allowed.
class SmallDisk {
public:
    // A failed mount is only remembered, not reported; the caller asks Mounted() and decides
    // whether to skip.
    explicit SmallDisk(int kilobytes) {
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
        mounted_ = ::mount("tmpfs", dir_.Path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        // This runs before the directory member is destroyed, so the temporary directory is a
        // plain one again when it is cleaned up. The lazy unmount succeeds even if a file on it is
        // still open.
        if (mounted_) ::umount2(dir_.Path().c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    const fs::path& Path() const { return dir_.Path(); }
    // A remount changes the flags of the existing mount, so the files already on it stay. Source
    // and type are not used for it.
    bool RemountReadOnly() { return ::mount(nullptr, dir_.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
    // Fills what is left with one file.
    void Fill() {
        std::ofstream f(dir_.Path() / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // The loop ends at the first write that fails. The bound, about 400 MB, keeps it finite
        // should the limit on the size not hold.
        for (int i = 0; i < 100000 && f.write(block.data(), block.size()); ++i) {
        }
    }

private:
    StoreTest::TempDir dir_;
    bool mounted_ = false;
};

TEST_F(Startup, AFullOrReadOnlyDataDirectoryStillReachesTheMenuAndNeverLosesTheSave) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        SmallDisk disk(256);
        if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        // The save has to be in place before the disk is filled or made read-only, as it could not
        // be written afterwards.
        WritePlayerSave(disk.Path());
        if (readOnly) {
            ASSERT_TRUE(disk.RemountReadOnly());
        } else {
            disk.Fill();
        }
        LogCapture log;
        {
            App::GameApp app(Headless(disk.Path()));
            ASSERT_TRUE(app.Start());
            EXPECT_GE(RunToMenu(app), 0.0);
            // A paid reward, then the app goes to the background: the write fails and says so.
            Platform::TemplateCore::CurrenciesController::Add(Platform::TemplateCore::CurrencyType::Coins, 9);
            app.World().PostFocus(false);
            app.Frame(1.0f / 60.0f);
            EXPECT_TRUE(SaveController::IsSaveRequired()) << "a failed write keeps the save marked";
            EXPECT_GE(log.CountContaining("save.json"), 1) << "the failed write is in the log";
            app.Shutdown();
        }
        Platform::Prefs::Prefs::ResetForTests();
        // The expected coins are 123, not 132: the reward could not be stored, but the failed
        // write must leave the earlier save whole and readable.
        EXPECT_EQ(ReadPlayerSave(disk.Path()), std::pair(kSavedLevel, kSavedCoins));
    }
}

}  // namespace
