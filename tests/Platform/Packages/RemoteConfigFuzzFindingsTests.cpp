// Inputs that crashed the remote configuration's fuzz target; each fixture is the failing input,
// kept among the target's seeds too.
#include <gtest/gtest.h>
#include "Support/TestPaths.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "Platform/Engine/Log.h"
#include "Platform/Packages/RemoteConfig.h"
#include "Platform/Packages/RemoteConfigDocument.h"
#include "Platform/Prefs/StoreTestDir.h"

namespace Platform::Packages {
namespace {

const std::filesystem::path kSeeds = std::filesystem::path(COVERUN_FIXTURES_DIR) / "fuzz" / "remote_config";

// A number beyond a double makes the parser throw out_of_range rather than parse_error; the
// document reader let that escape, so one such number from the server ended the game.
TEST(RemoteConfigFuzzFindings, ADocumentWithANumberBeyondADoubleIsRefusedAndTheValuesStay) {
    const std::string text = StoreTest::ReadText(kSeeds / "number_beyond_double.json");
    std::string error;
    EXPECT_FALSE(RemoteConfigDocument::Parse(text, error));
    EXPECT_NE(error.find("it is not JSON ("), std::string::npos) << error;

    StoreTest::TempDir dir;
    RemoteConfig service;
    service.SetStateFile(dir / "state.json");
    service.SetDefaults({{"ad_setup", "{\"shipped\":true}"}});
    service.SetAddress((kSeeds / "number_beyond_double.json").string());
    Engine::LogCapture log;
    std::optional<RemoteConfigFetchStatus> status;
    service.FetchAsync(0, [&](RemoteConfigFetchStatus s) { status = s; });
    for (int i = 0; i < 1000 && !status; ++i) {
        service.Poll();
        if (!status) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(status);
    EXPECT_NE(*status, RemoteConfigFetchStatus::Success);
    EXPECT_FALSE(service.Activate());
    EXPECT_EQ(service.GetValue("ad_setup"), "{\"shipped\":true}");
    EXPECT_TRUE(log.ContainsFragment("was refused: it is not JSON (")) << log.Entries().size();
}

}  // namespace
}  // namespace Platform::Packages
