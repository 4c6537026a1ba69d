// Where the window opens: the largest portrait window that fits the display with its frame, the
// last placement while it still lies on a display, or the size asked for; and the small file
// that keeps it.
#include "Platform/Application/WindowPlacement.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Platform/Engine/Log.h"

namespace Platform::Application {
namespace {

using Placement = WindowPlacement::Placement;
using Borders = WindowPlacement::Borders;

TEST(WindowPlacementTest, TheFirstWindowIsTheLargestPortraitWindowThatFits) {
    struct Case {
        const char* what;
        Placement usable;
        Borders borders;
        Placement expected;
    };
    const Case cases[] = {
        {"a 768-pixel-high laptop screen with a title bar", {0, 0, 1366, 768}, {32, 0, 0, 0}, {476, 32, 414, 736}},
        {"the same without a window manager", {0, 0, 1366, 768}, {}, {467, 0, 432, 768}},
        {"a panel at the top and a frame all round", {0, 27, 1920, 1053}, {30, 4, 4, 4}, {673, 57, 573, 1019}},
        {"a second display to the right", {1920, 0, 1080, 1920}, {32, 0, 0, 0}, {1929, 32, 1062, 1888}},
        {"a wide, short display: the height decides", {0, 0, 2560, 600}, {32, 0, 0, 0}, {1120, 32, 320, 568}},
    };
    for (const Case& c : cases) {
        const Placement p = WindowPlacement::Fit(c.usable, c.borders, 9, 16);
        EXPECT_EQ(p, c.expected) << c.what << ": got " << p.x << "," << p.y << " " << p.width << "x" << p.height;
        EXPECT_TRUE(WindowPlacement::FitsOn(p, c.borders, {c.usable})) << c.what;
    }
}

TEST(WindowPlacementTest, TheLastPlacementIsRestoredOnlyWhileItLiesOnADisplay) {
    const std::vector<Placement> laptop{{0, 0, 1366, 768}};
    const std::vector<Placement> twoScreens{{0, 0, 1366, 768}, {1366, 0, 1920, 1080}};
    const Placement onSecond{2000, 40, 540, 960};
    WindowPlacement::Request request;
    request.remembered = onSecond;
    EXPECT_EQ(WindowPlacement::Choose(request, twoScreens, WindowPlacement::ASSUMED_BORDERS), onSecond);
    // The second screen is gone: the window fits the one that is left instead.
    EXPECT_EQ(WindowPlacement::Choose(request, laptop, WindowPlacement::ASSUMED_BORDERS), (Placement{476, 32, 414, 736}));
    // Too tall for this screen now, or across two screens: fitted again.
    request.remembered = Placement{100, 0, 540, 960};
    EXPECT_EQ(WindowPlacement::Choose(request, laptop, {}).height, 768);
    request.remembered = Placement{1000, 0, 540, 700};
    EXPECT_EQ(WindowPlacement::Choose(request, twoScreens, {}).height, 768);
    request.remembered = Placement{10, 10, 20, 20};
    EXPECT_EQ(WindowPlacement::Choose(request, laptop, {}).height, 768) << "too small to be worth restoring";
    // A size from the command line wins over the fit, centred; a remembered window still wins.
    request.remembered.reset();
    request.fit = false;
    request.width = 360;
    request.height = 640;
    EXPECT_EQ(WindowPlacement::Choose(request, laptop, {}), (Placement{WindowPlacement::CENTRED, WindowPlacement::CENTRED, 360, 640}));
    // No display known: the asked-for size.
    request.fit = true;
    EXPECT_EQ(WindowPlacement::Choose(request, {}, {}).width, 360);
}

TEST(WindowPlacementTest, ThePlacementFileSurvivesARunAndABadFileOpensTheDefault) {
    const auto dir = std::filesystem::temp_directory_path() / ("coverun-placement-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "window.json";
    EXPECT_FALSE(WindowPlacement::Load(file)) << "a new player has none";
    const Placement p{120, 48, 432, 768};
    ASSERT_TRUE(WindowPlacement::Save(file, p));
    EXPECT_EQ(WindowPlacement::Load(file), p);

    Engine::LogCapture log;
    const char* bad[] = {"{\"x\":1,\"y\":2,\"width\":300", "[1,2,3,4]", "{\"x\":1,\"y\":2,\"width\":\"wide\",\"height\":500}",
                         "{\"x\":1,\"y\":2,\"width\":0,\"height\":500}", "{\"x\":1e30,\"y\":2,\"width\":300,\"height\":500}"};
    for (const char* text : bad) {
        std::ofstream(file, std::ios::trunc) << text;
        EXPECT_FALSE(WindowPlacement::Load(file)) << text;
    }
    EXPECT_TRUE(log.ContainsFragment("holds no window placement; the window opens at its default size"));
    EXPECT_FALSE(WindowPlacement::Save(file, Placement{0, 0, 0, 0})) << "a minimised window's size is not kept";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Platform::Application
