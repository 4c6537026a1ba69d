// Inputs that failed the fuzz target of the test ads SDK's settings reader; each fixture is the
// failing input, kept among the target's seeds too.
#include <gtest/gtest.h>
#include "Support/TestPaths.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Platform/Engine/Log.h"
#include "Platform/Packages/AdsSettings.h"

namespace Platform::Packages {
namespace {

const std::filesystem::path kSeeds = std::filesystem::path(COVERUN_FIXTURES_DIR) / "fuzz" / "ads_settings";

// A seed of 1e20 was converted to 32 bits regardless of its size (undefined behaviour, in
// practice a seed of 0); it keeps the default now, with a warning, and the rest still reads.
TEST(AdsSettingsFuzzFindings, ANumberTooLargeForItsFieldKeepsTheDefault) {
    Engine::LogCapture log;
    const AdsSettings s = AdsSettings::Load(kSeeds / "seed_out_of_range.json");
    EXPECT_EQ(s.seed, AdsSettings{}.seed);
    EXPECT_EQ(s.networkName, "TestNetwork");
    EXPECT_TRUE(log.ContainsFragment("\"seed\" is out of range, default kept")) << log.Entries().size();
}

TEST(AdsSettingsFuzzFindings, SeedsThatFitAreTakenWhateverTheirJsonForm) {
    const auto dir = std::filesystem::temp_directory_path() / ("coverun-ads-seed-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* text;
        std::uint32_t seed;
    };
    for (const Case& c : {Case{R"({"seed":4294967295})", 4294967295u}, Case{R"({"seed":7.0})", 7u}, Case{R"({"seed":4294967296.0})", 1u},
                          Case{R"({"seed":-1e300})", 1u}}) {
        Engine::LogCapture log;
        std::ofstream(dir / "s.json") << c.text;
        EXPECT_EQ(AdsSettings::Load(dir / "s.json").seed, c.seed) << c.text;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Platform::Packages
