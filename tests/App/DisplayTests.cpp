// The game's portrait picture in a window of any shape, and what happens without a display.
// (Window and Display live in Platform/Application; their tests sit with the renderer's.)
#include "Platform/Application/Display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "App/CommandLine.h"
#include "App/WindowDriver.h"
#include "Platform/Application/Window.h"

namespace Platform::Application {
namespace {

// The largest 9:16 area that fits is centred. At 1000x960 the height limits it: 960*9/16 = 540
// wide, leaving (1000-540)/2 = 230 at each side. At 801x600 the width of 337.5 becomes 338, and
// the offset of 231.5 becomes 231. A zero-width output gives an all-zero area.
TEST(DisplayTest, TheGameIsLetterboxedInsideAnyWindow) {
    struct Case {
        const char* what;
        int w, h;
        Display::Area expected;
    };
    const Case cases[] = {
        {"exactly 9:16", 540, 960, {0, 0, 540, 960}},
        {"wider: bars at the sides", 1000, 960, {230, 0, 540, 960}},
        {"taller: bars above and below", 540, 1200, {0, 120, 540, 960}},
        {"high-DPI output", 1080, 1920, {0, 0, 1080, 1920}},
        {"odd sizes stay centred", 801, 600, {231, 0, 338, 600}},
        {"no output", 0, 960, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Display::Area a = Display::Letterbox(c.w, c.h, 9, 16);
        EXPECT_EQ(a, c.expected) << c.what << ": got " << a.x << "," << a.y << " " << a.width << "x" << a.height;
    }
}

TEST(DisplayTest, RefreshRatesThatMakeNoSenseAreIgnored) {
    // The rate is shared by the whole process, so it is saved here and put back at the end for the
    // tests that follow.
    const int before = Display::RefreshRate();
    Display::SetRefreshRate(0);
    Display::SetRefreshRate(-5);
    EXPECT_EQ(Display::RefreshRate(), before);
    Display::SetRefreshRate(144);
    EXPECT_EQ(Display::RefreshRate(), 144);
    Display::SetRefreshRate(before);
}

TEST(DisplayTest, TheWindowPacesToTheTargetFrameRateOrTheDisplaysRate) {
    const int before = Display::RefreshRate();
    // A fixed display rate, different from the target of 30 below, shows which of the two was
    // chosen whatever machine runs the test.
    Display::SetRefreshRate(75);
    Display::SetTargetFrameRate(0);
    EXPECT_EQ(Display::PacedFrameRate(), 75);
    Display::SetTargetFrameRate(30);
    EXPECT_EQ(Display::PacedFrameRate(), 30);
    Display::SetTargetFrameRate(-4);
    EXPECT_EQ(Display::PacedFrameRate(), 75) << "a negative target follows the display";
    Display::SetRefreshRate(before);
}

// The limit itself counts as expired: with a timeout of 45 the screen is kept on at 44.9 idle
// seconds but not at 45. By the same rule a timeout of 0 never keeps it on, even at 0 idle
// seconds.
TEST(DisplayTest, TheSleepTimeoutKeepsTheScreenOnAsLongAsItSays) {
    struct Case {
        int timeout;
        double idle;
        bool on;
    };
    const Case cases[] = {
        {Display::NEVER_SLEEP, 0, true},     {Display::NEVER_SLEEP, 1e6, true},   {Display::SYSTEM_SETTING, 0, false},
        {45, 0, true},                       {45, 44.9, true},                    {45, 45, false},
        {0, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Display::KeepsScreenOn(c.timeout, c.idle), c.on) << c.timeout << " after " << c.idle;
    const int before = Display::SleepTimeout();
    Display::SetSleepTimeout(-7);
    EXPECT_EQ(Display::SleepTimeout(), Display::SYSTEM_SETTING) << "an unknown negative value leaves it to the desktop";
    Display::SetSleepTimeout(before);
}

// Selects SDL's "dummy" video driver, which shows nothing on a screen, for the length of one test.
// The environment belongs to the whole process, so TearDown restores it for later tests.
class NoDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("SDL_VIDEODRIVER");
        // Kept apart from the text so that a variable set to an empty string is restored as empty
        // and one that was unset is removed again.
        hadDriver = old != nullptr;
        // Copied before setenv runs, because changing the variable may invalidate the pointer
        // getenv returned.
        if (old) oldDriver = old;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    void TearDown() override {
        if (hadDriver) setenv("SDL_VIDEODRIVER", oldDriver.c_str(), 1);
        else unsetenv("SDL_VIDEODRIVER");
    }
    bool hadDriver = false;
    std::string oldDriver;
};

TEST_F(NoDisplayTest, OpeningAWindowFailsWithAReason) {
    std::string error;
    auto window = Window::Open({}, error);
    EXPECT_EQ(window, nullptr);
    EXPECT_NE(error.find("no display is available"), std::string::npos) << error;
}

TEST_F(NoDisplayTest, TheWindowedGameExitsWithAnErrorInsteadOfCrashing) {
    App::Options o;
    o.seconds = 1;
    testing::internal::CaptureStderr();
    const int status = App::WindowDriver::Run(o);
    // Ends the capture before the checks, so output written to stderr afterwards is visible again.
    // The text must point the user to --headless, and the status of 1 tells a calling script that
    // the run failed.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("Run with --headless"), std::string::npos) << err;
}

}  // namespace
}  // namespace Platform::Application
