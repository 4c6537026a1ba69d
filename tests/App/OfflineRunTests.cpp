// The whole game, headless and in this process, inside a network namespace with no interface
// up: a signed-in player wins a level and continues, and the hub reports that test the network
// are never tried (the revenue report, which makes no such test, fails at once on its own).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "App/HeadlessDriver.h"
#include "Platform/AndroidBridge/Desktop/HubStore.h"
#include "Platform/Application/IsolatedNetwork.h"
#include "Platform/Application/Paths.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Support/TestPaths.h"

namespace App {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(OfflineRunTest, AGameWithoutANetworkTriesNoCountedReport) {
    const fs::path dir = fs::temp_directory_path() / ("coverun-offline-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    Platform::TemplateCore::SaveController::ResetForTests(dir);
    Platform::Prefs::Prefs::ResetForTests();
    {
        using Platform::AndroidBridge::Desktop::HubStore;
        HubStore(dir / "hub.sqlite3", HubStore::Access::Create, HubStore::TOOL_BUSY_TIMEOUT).SignIn("player-1", "REF9");
    }
    // Tap to play, the winning route of the first level of the scripted-play fixture (kept apart
    // from the shipped levels, which change), then continue from the level complete page.
    std::ofstream(dir / "script.jsonl") << "{\"t\":3.4,\"click\":\"TapToPlayButton\"}\n"
                                           "{\"t\":4.0,\"drag\":[[0,-6],[-0.4,-3.5],[-1.1,-1],[-1.5,1],[0,2.8],[1.5,4.5]],\"duration\":1.6,\"space\":\"world\"}\n"
                                           "{\"t\":11.2,\"click\":\"BlackFade\"}\n";
    Options o;
    o.headless = true;
    o.seconds = 16;
    o.seed = 1;
    o.dataDir = dir.string();
    o.levels = std::string(COVERUN_FIXTURES_DIR) + "/levels/scripted-play.json";
    o.script = (dir / "script.jsonl").string();
    o.journal = (dir / "journal.jsonl").string();
    int status = -1;
    {
        NetworkTest::IsolatedNetwork isolated;
        if (!isolated.Entered()) GTEST_SKIP() << isolated.Why();
        status = HeadlessDriver::Run(o);
    }
    EXPECT_EQ(status, 0);

    std::ifstream in(dir / "journal.jsonl");
    std::string line;
    int counted = 0, notReachable = 0;
    std::vector<std::string> tried;
    while (std::getline(in, line)) {
        const json j = json::parse(line);
        if (j["event"] == "log" && j["text"] == "--> UpdateCounter") ++counted;
        if (j["event"] == "log" && j["text"] == "--> Reachability: NotReachable") ++notReachable;
        if (j["event"] == "http") tried.push_back(j["url"].get<std::string>());
    }
    EXPECT_EQ(counted, 1) << "the level was won and continued";
    EXPECT_EQ(notReachable, 1);
    for (const std::string& url : tried) {
        EXPECT_EQ(url.find("/hallOfFame"), std::string::npos) << url;
        const bool untested = url.find("/pre_ads") != std::string::npos || url.find("/remote-config") != std::string::npos ||
                              url.find("/mp/collect") != std::string::npos || url.find("/analytics") != std::string::npos;
        EXPECT_TRUE(untested)
            << "only requests that make no reachability test: " << url;
    }
    Platform::TemplateCore::SaveController::ResetForTests();
    Platform::Prefs::Prefs::ResetForTests();
    Platform::Application::Paths::SetDataDir({});
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace App
