// The one frame loop of every window the program opens (the game's and the level editor's):
// reads the window's events (the primary pointer goes to the engine's input), hands the close
// button and the quit signals to their hooks, runs the frame with the real time that passed,
// presents it, and keeps to the frame rate the game asks for (Display::PacedFrameRate) and to
// its sleep timeout. What a frame does is the caller's, through the hooks.
#pragma once

#include <filesystem>
#include <functional>

#include "App/FrameStats.h"
#include "Platform/Application/Window.h"

namespace App {

class WindowLoop {
public:
    // Longest frame step handed to a frame, seconds: after a stall the game slows down rather
    // than jumping ahead.
    static constexpr float MAX_FRAME_SECONDS = 0.1f;

    struct Frame {
        float seconds = 0;   // this frame's step, at most MAX_FRAME_SECONDS
        double elapsed = 0;  // the steps so far, this one included
        Platform::Application::Display::Area viewport;  // the game's picture in the window
    };

    struct Hooks {
        // Runs one frame between the window's bars and the present (the worlds draw themselves
        // in it); false ends the loop once this frame is shown. Required.
        std::function<bool(const Frame&)> frame;
        // Every event of the window, in order, before the frame (the primary pointer is queued
        // for the engine's input already). Close requests go to `closeRequested` instead.
        std::function<void(const Platform::Application::Window::Event&)> event;
        // The close button: true closes now; false keeps the window open (the hook asks the
        // player first and ends the loop from a later frame). None closes.
        std::function<bool()> closeRequested;
        // A SIGINT or SIGTERM has arrived (called once): true ends the loop after this frame.
        // None leaves the signal to the frame (the game saves and quits by itself).
        std::function<bool(int signal)> quitSignal;
        // Whether the frame's picture covers the whole viewport, so only the bars around it are
        // painted. None paints the whole window first.
        std::function<bool()> coversViewport;
    };

    struct Settings {
        // Where the window's last size and position are kept (empty: not kept).
        std::filesystem::path placementFile;
    };

    // Runs until a hook ends it. Returns the present-to-present intervals of the frames the
    // player saw (a minimised window's are left out): what the player sees as smoothness.
    static FrameStats Run(Platform::Application::Window& window, const Hooks& hooks, const Settings& settings = {});

    // The options of a window that opens as the player left it last time (from `placementFile`)
    // or, the first time, as the largest portrait window that fits the display; `width` x
    // `height` when `sizeGiven` (the command line's --size). COVERUN_SOFTWARE_RENDERER=1 skips the GPU.
    static Platform::Application::Window::Options WindowOptions(const std::string& title, int width, int height, bool sizeGiven,
                                                                 const std::filesystem::path& placementFile);
    // The file that keeps the placement of the window named `name` in the player's data directory.
    static std::filesystem::path PlacementFile(const std::string& name);
};

}  // namespace App
