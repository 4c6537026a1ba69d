/*
 * Drives a window until a quit is accepted or the frame hook returns false. Each pass drains the
 * events, queues the primary pointer for the engine, runs the frame hook between BeginFrame and
 * Present, then sleeps as long as the pacer asks. The frame hook must be set; the others are
 * tested before use. The placement file links one run to the next: WindowOptions loads it before
 * the window opens and Run saves it at the end.
 */
#include "App/WindowLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "App/GameApp.h"
#include "Platform/Application/FramePacer.h"
#include "Platform/Application/LibraryLogs.h"
#include "Platform/Application/Paths.h"
#include "Platform/Application/WindowPlacement.h"
#include "Platform/Engine/Input.h"

namespace App {

using Platform::Application::Display;
using Platform::Application::FramePacer;
using Platform::Application::Window;
using Platform::Application::WindowPlacement;
using Platform::Engine::Input;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

// Focus changes are left out, so they do not restart the idle time that decides whether the screen
// stays on.
bool IsInput(Window::Event::Kind kind) {
    using K = Window::Event::Kind;
    return kind == K::PointerDown || kind == K::PointerMove || kind == K::PointerUp || kind == K::Wheel || kind == K::KeyDown ||
           kind == K::Text;
}

// The primary pointer is the engine's pointer, in the game and in the editor alike.
void QueuePointer(const Window::Event& e) {
    // Other buttons still reach the event hook.
    if (e.button != Window::Button::Primary) return;
    switch (e.kind) {
        case Window::Event::Kind::PointerDown: Input::QueueDown(e.position); break;
        case Window::Event::Kind::PointerMove: Input::QueueMove(e.position); break;
        case Window::Event::Kind::PointerUp: Input::QueueUp(e.position); break;
        default: break;
    }
}

}  // namespace

std::filesystem::path WindowLoop::PlacementFile(const std::string& name) {
    return Platform::Application::Paths::DataDir() / (name + ".json");
}

Window::Options WindowLoop::WindowOptions(const std::string& title, int width, int height, bool sizeGiven,
                                          const std::filesystem::path& placementFile) {
    Window::Options o;
    o.title = title;
    o.width = width;
    o.height = height;
    o.fitDisplay = !sizeGiven;
    // A size given by the caller wins over the remembered placement.
    if (!sizeGiven && !placementFile.empty()) o.remembered = WindowPlacement::Load(placementFile);
    const char* software = std::getenv("COVERUN_SOFTWARE_RENDERER");
    // Unset, empty and "0" leave it off; any other value turns it on, even "false".
    o.software = software && *software && std::string(software) != "0";
    return o;
}

FrameStats WindowLoop::Run(Window& window, const Hooks& hooks, const Settings& settings) {
    FrameStats intervals;
    FramePacer pacer;
    // A default lastPresent marks that nothing has been presented yet, so the first frame adds no
    // interval.
    Clock::time_point last = Clock::now(), lastPresent{}, lastInput = last;
    double elapsed = 0;
    bool signalSeen = false;
    bool running = true;
    while (running) {
        for (const Window::Event& e : window.PollEvents()) {
            if (e.kind == Window::Event::Kind::Quit) {
                // The hook can refuse the close by returning false; without one, the loop ends
                // before another frame is run.
                if (!hooks.closeRequested || hooks.closeRequested()) running = false;
                continue;
            }
            if (IsInput(e.kind)) lastInput = Clock::now();
            QueuePointer(e);
            if (hooks.event) hooks.event(e);
        }
        if (!running) break;
        Platform::Application::LibraryLogs::Flush();
        if (const int signal = GameApp::QuitSignal(); signal != 0 && !signalSeen && hooks.quitSignal) {
            // The hook hears of a signal once, so after a refusal it is not asked again on later
            // passes.
            signalSeen = true;
            if (hooks.quitSignal(signal)) running = false;
        }
        const bool hidden = window.IsHidden();
        const Clock::time_point start = Clock::now();
        Frame frame;
        // After a stall the game advances by at most the limit, and elapsed, which sums these
        // clamped steps, falls behind real time.
        frame.seconds = std::clamp(std::chrono::duration<float>(start - last).count(), 0.0f, MAX_FRAME_SECONDS);
        last = start;
        elapsed += frame.seconds;
        frame.elapsed = elapsed;
        frame.viewport = window.Viewport();
        window.BeginFrame(!hooks.coversViewport || !hooks.coversViewport());
        // A false result still lets this frame be presented and measured; the loop leaves further
        // down, before the sleep.
        if (!hooks.frame(frame)) running = false;
        window.Present();
        const Clock::time_point presented = Clock::now();
        // A hidden window is not drawn for anyone: its frames say nothing about smoothness.
        if (lastPresent != Clock::time_point{} && !hidden) {
            intervals.Add(std::chrono::duration<double, std::milli>(presented - lastPresent).count());
        }
        // Hidden frames update this too, so the first visible one is not measured across the whole
        // hidden spell.
        lastPresent = presented;

        const bool keepOn = Display::KeepsScreenOn(Display::SleepTimeout(), std::chrono::duration<double>(presented - lastInput).count());
        // The window is called only when the wanted state changes, not on every frame.
        if (keepOn != window.ScreenSaverInhibited()) window.InhibitScreenSaver(keepOn);
        if (!running) break;
        const FramePacer::Pace pace{Display::PacedFrameRate(), Display::RefreshRate(), window.HasVsync(), hidden};
        const double wait = pacer.WaitAfter(Seconds(start), Seconds(presented), pace);
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    // A minimised window's placement is not where the player left it.
    if (!settings.placementFile.empty() && !window.IsHidden()) WindowPlacement::Save(settings.placementFile, window.CurrentPlacement());
    return intervals;
}

}  // namespace App
