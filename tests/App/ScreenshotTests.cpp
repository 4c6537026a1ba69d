// Screenshots without a display: the offscreen picture is written as a PNG that reads back at
// the size asked for, from a test world and from a headless run of the whole game.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <random>
#include <set>
#include <string>

#include "App/CommandLine.h"
#include "App/HeadlessDriver.h"
#include "Platform/Engine/Log.h"
#include "Platform/Render/OffscreenRenderer.h"
#include "Support/RenderTestScene.h"

namespace Platform::Render {
namespace {

namespace fs = std::filesystem;

// Checks that offscreen pictures end up on disk as images that can be decoded, have the requested
// size and show more than a flat colour. Each test gets its own temporary directory, produces
// pictures there through the renderer directly or through a complete headless run, and loads them
// again with ReadBack. The failure test instead expects a false result and a logged reason. The
// directory is deleted after each test.
class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random suffix keeps test processes running at the same time out of each other's
        // directories.
        dir = fs::temp_directory_path() / ("coverun-shots-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed deletion there instead of throwing out
        // of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    struct Read {
        int width = 0, height = 0;
        int distinctColours = 0;  // among a sample of pixels
    };
    // Decodes the file and counts distinct colours on a coarse grid. A file that cannot be loaded
    // yields zeros, so the caller's size checks fail. At 270 by 480 the steps of 13 and 17 visit
    // 21 columns and 29 rows, 609 pixels in all.
    static Read ReadBack(const fs::path& file) {
        Read r;
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        if (!loaded) return r;
        // Whatever format the file decodes to, this gives four bytes per pixel, which the x * 4
        // offset and the four-byte copy below depend on.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        r.width = s->w;
        r.height = s->h;
        std::set<Uint32> seen;
        for (int y = 0; y < s->h; y += 17) {
            for (int x = 0; x < s->w; x += 13) {
                Uint32 px;
                // Rows are found by pitch, since a surface row may be padded beyond width * 4
                // bytes.
                std::memcpy(&px, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
                seen.insert(px);
            }
        }
        r.distinctColours = static_cast<int>(seen.size());
        SDL_FreeSurface(s);
        return r;
    }

    fs::path dir;
};

TEST_F(ScreenshotTest, AWorldPictureReadsBackAsAPngOfTheSizeAsked) {
    Testing::RenderTestScene scene;
    scene.Model("Coin", 0, 0, {0.56f, 0.1f, 0.56f});
    scene.Frame();
    // Nothing here creates "nested", so the screenshot call has to make the missing directory
    // itself.
    const fs::path file = dir / "nested" / "sea.png";
    ASSERT_TRUE(OffscreenRenderer::Screenshot(scene.world, 270, 480, file));
    const Read r = ReadBack(file);
    EXPECT_EQ(r.width, 270);
    EXPECT_EQ(r.height, 480);
    EXPECT_GT(r.distinctColours, 20) << "a picture of the sea, not a blank";
}

TEST_F(ScreenshotTest, AFileThatCannotBeWrittenIsReportedNotCrashed) {
    Engine::LogCapture log;
    Testing::RenderTestScene scene;
    scene.Frame();
    // A regular file now holds the name "taken", so no directory can be made there and the path
    // below it cannot be written.
    std::ofstream(dir / "taken") << "a file where a directory should be";
    EXPECT_FALSE(OffscreenRenderer::Screenshot(scene.world, 64, 64, dir / "taken" / "shot.png"));
    EXPECT_TRUE(log.ContainsFragment("Cannot write the screenshot"));
    // A width of zero is turned down for its size, with a different message from the write failure
    // above.
    EXPECT_FALSE(OffscreenRenderer::Screenshot(scene.world, 0, 64, dir / "zero.png"));
    EXPECT_TRUE(log.ContainsFragment("Cannot render offscreen: an offscreen picture must be between"));
}

TEST_F(ScreenshotTest, AHeadlessRunOfTheGameWritesItsScreenshotsWithoutADisplay) {
    const fs::path script = dir / "script.jsonl";
    const fs::path early = dir / "menu.png";
    // One picture is requested by the script at 0.5 and the other by the options at 1.0, so both
    // routes are exercised in one run. The run length of 1.2 leaves room for both.
    std::ofstream(script) << "{\"t\":0.5,\"screenshot\":\"" << early.string() << "\"}\n";
    App::Options o;
    o.headless = true;
    o.dataDir = (dir / "data").string();
    o.seed = 7;
    o.seconds = 1.2;
    o.script = script.string();
    o.width = 360;
    o.height = 640;
    o.screenshot = (dir / "at-one.png").string();
    o.screenshotAt = 1.0;
    EXPECT_EQ(App::HeadlessDriver::Run(o), 0);
    for (const fs::path& file : {early, dir / "at-one.png"}) {
        SCOPED_TRACE(file.string());
        const Read r = ReadBack(file);
        EXPECT_EQ(r.width, 360);
        EXPECT_EQ(r.height, 640);
        EXPECT_GT(r.distinctColours, 20);
    }
}

}  // namespace
}  // namespace Platform::Render
