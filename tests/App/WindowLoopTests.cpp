// The one frame loop of the game's and the editor's windows: its hooks may refuse the close
// button, see a quit signal once, and end the loop from a frame; it keeps the screen on by the
// game's sleep timeout and remembers the window's placement. Needs a display (xvfb-run in CI).
#include "App/WindowLoop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "App/GameApp.h"
#include "Platform/Application/WindowPlacement.h"

namespace App {
namespace {

using Platform::Application::Display;
using Platform::Application::Window;
using Platform::Application::WindowPlacement;

class WindowLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        Window::Options o;
        o.width = 360;
        o.height = 640;
        o.vsync = false;
        o.software = true;
        std::string error;
        window = Window::Open(o, error);
        if (!window) GTEST_SKIP() << "no display: " << error;
        dir = std::filesystem::temp_directory_path() / ("coverun-loop-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        window.reset();
        if (!dir.empty()) std::filesystem::remove_all(dir);
        Display::SetSleepTimeout(Display::SYSTEM_SETTING);
    }
    void PushClose() { window->Inject(Window::Event(Window::Event::Kind::Quit)); }

    std::unique_ptr<Window> window;
    std::filesystem::path dir;
};

TEST_F(WindowLoopTest, TheCloseButtonCanBeRefusedAndTheFrameEndsTheLoopLater) {
    int frames = 0, asked = 0;
    WindowLoop::Hooks hooks;
    hooks.closeRequested = [&] {
        ++asked;
        return false;  // "unsaved changes": the player is asked first
    };
    hooks.frame = [&](const WindowLoop::Frame& f) {
        EXPECT_LE(f.seconds, WindowLoop::MAX_FRAME_SECONDS);
        EXPECT_EQ(f.viewport, window->Viewport());
        if (++frames == 2) PushClose();
        return frames < 6;
    };
    const FrameStats shown = WindowLoop::Run(*window, hooks, {dir / "placement.json"});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(frames, 6) << "the loop ran on after the refused close";
    EXPECT_EQ(shown.Count(), 5) << "present-to-present intervals";
    const auto kept = WindowPlacement::Load(dir / "placement.json");
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, window->CurrentPlacement());

    // Without a hook the close button closes at once.
    frames = 0;
    WindowLoop::Hooks plain;
    plain.frame = [&](const WindowLoop::Frame&) {
        PushClose();
        return ++frames < 100;
    };
    WindowLoop::Run(*window, plain);
    EXPECT_EQ(frames, 1);
}

TEST_F(WindowLoopTest, AQuitSignalReachesItsHookOnceAndTheEventsReachTheirs) {
    GameApp::InstallQuitSignalHandlers();
    int signals = 0, frames = 0, injected = 0;
    WindowLoop::Hooks hooks;
    hooks.quitSignal = [&](int signal) {
        EXPECT_EQ(signal, SIGTERM);
        ++signals;
        return false;  // e.g. the editor writes its recovery file first and ends by itself
    };
    // Counted by its text: the desktop may send focus changes of its own (other windows open on
    // the same display while tests run in parallel).
    hooks.event = [&](const Window::Event& e) { injected += e.kind == Window::Event::Kind::Text && e.text == "injected" ? 1 : 0; };
    hooks.frame = [&](const WindowLoop::Frame&) {
        if (++frames == 2) {
            std::raise(SIGTERM);
            Window::Event text(Window::Event::Kind::Text);
            text.text = "injected";
            window->Inject(text);
        }
        return frames < 5;
    };
    WindowLoop::Run(*window, hooks);
    GameApp::ClearQuitSignalForTests();
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(injected, 1);
    EXPECT_EQ(frames, 5);
}

TEST_F(WindowLoopTest, TheScreenStaysOnByTheGamesSleepTimeout) {
    WindowLoop::Hooks hooks;
    hooks.frame = [](const WindowLoop::Frame&) { return false; };
    Display::SetSleepTimeout(Display::NEVER_SLEEP);
    WindowLoop::Run(*window, hooks);
    EXPECT_TRUE(window->ScreenSaverInhibited());
    Display::SetSleepTimeout(Display::SYSTEM_SETTING);
    WindowLoop::Run(*window, hooks);
    EXPECT_FALSE(window->ScreenSaverInhibited());
}

}  // namespace
}  // namespace App
