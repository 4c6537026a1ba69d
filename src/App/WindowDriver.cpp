#include "App/WindowDriver.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "App/Editor/EditorWindow.h"
#include "App/FrameStats.h"
#include "App/GameApp.h"
#include "App/HeadlessDriver.h"
#include "App/JournalOutput.h"
#include "App/ScriptPlayer.h"
#include "App/WindowLoop.h"
#include "Platform/Application/LibraryLogs.h"
#include "Platform/Application/Paths.h"
#include "Platform/Application/Window.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/AdsSdk.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/OffscreenRenderer.h"
#include "Platform/Render/RenderSystem.h"
#include "Platform/UI/Canvas.h"

namespace App {

using Platform::Application::Display;
using Platform::Application::Window;
using Platform::Engine::Log;
using Platform::Engine::Vector2;

namespace {

// The game sees its viewport as its screen: the interface and the camera lay out in it.
void ApplyViewport(const Display::Area& viewport) {
    if (viewport.width <= 0 || viewport.height <= 0) return;
    const Vector2 size{static_cast<float>(viewport.width), static_cast<float>(viewport.height)};
    if (Platform::UI::Canvas::ViewportSize() != size) Platform::UI::Canvas::SetViewportSize(size.x, size.y);
    if (Platform::Render::Camera* camera = Platform::Render::Camera::Main(); camera && camera->ScreenSize() != size) {
        camera->SetScreenSize(size);
    }
}

// The picture the window shows (read back before it is presented), so a screenshot taken with
// a window is exactly what the player saw; the offscreen renderer stands in if the renderer
// cannot read back.
bool SaveWindowPicture(GameApp& app, Window& window, const std::string& file) {
    const Display::Area v = window.Viewport();
    return window.SavePicture(file) || Platform::Render::OffscreenRenderer::Screenshot(app.World(), v.width, v.height, file);
}

// The game's frames in the window, from the first to the last.
class GamePlay {
public:
    GamePlay(GameApp& app, Window& window, const Options& options)
        : app_(app), window_(window), options_(options), render_(app.World(), window) {
        app_.World().AddSystem(&render_);
        script_.Load(options.script);
    }
    ~GamePlay() { app_.World().RemoveSystem(&render_); }

    WindowLoop::Hooks Hooks() {
        WindowLoop::Hooks hooks;
        hooks.event = [this](const Window::Event& e) { OnEvent(e); };
        hooks.frame = [this](const WindowLoop::Frame& f) { return Frame(f); };
        // A software frame fills the viewport itself; only the bars need painting.
        hooks.coversViewport = [this] { return render_.DrewDirectly(); };
        return hooks;
    }

    // The run's own screenshot when the run ended before its time.
    // After the game has shut down: a broken script fails the run (its lines go before the summary).
    int ReportScriptProblems(int status) const { return script_.ReportProblems(status); }

    void Finish() {
        if (!screenshotDone_ && !options_.screenshot.empty()) {
            Platform::Render::OffscreenRenderer::Screenshot(app_.World(), window_.Viewport().width, window_.Viewport().height,
                                                            options_.screenshot);
        }
    }

private:
    void OnEvent(const Window::Event& e) {
        using K = Window::Event::Kind;
        if (e.kind == K::FocusGained || e.kind == K::FocusLost) {
            const bool focus = e.kind == K::FocusGained;
            app_.World().PostFocus(focus);
            app_.World().PostPause(!focus);
        }
    }

    bool Frame(const WindowLoop::Frame& f) {
        ApplyViewport(f.viewport);
        render_.SetViewport(f.viewport);
        script_.Feed(app_, app_.World().TimeSeconds(), [this](GameApp&, const std::string& file) {
            // Script screenshots wait for the frame to be drawn, then read the window back.
            pendingShots_.push_back(file);
            return true;
        });
        HeadlessDriver::StepAutopilot(app_);
        app_.Frame(f.seconds);
        for (const std::string& file : pendingShots_) SaveWindowPicture(app_, window_, file);
        pendingShots_.clear();
        if (!screenshotDone_ && !options_.screenshot.empty() && options_.screenshotAt >= 0 &&
            app_.World().TimeSeconds() + 1e-9 >= options_.screenshotAt) {
            screenshotDone_ = true;
            SaveWindowPicture(app_, window_, options_.screenshot);
        }
        const double limit = options_.seconds ? *options_.seconds : 1e18;
        return !app_.QuitRequested() && app_.World().TimeSeconds() + 1e-9 < limit;
    }

    GameApp& app_;
    Window& window_;
    const Options& options_;
    Platform::Render::RenderSystem render_;
    ScriptPlayer script_;
    std::vector<std::string> pendingShots_;
    bool screenshotDone_ = false;
};

}  // namespace

int WindowDriver::Run(const Options& options) {
    // The libraries' own messages (a machine without a sound card makes ALSA print a screenful)
    // go to the log file, not the player's terminal.
    Platform::Application::LibraryLogs::RouteToDebugLog();
    if (options.editor) return Editor::EditorWindow::Run(options);
    // The window remembers its placement in the player's data directory.
    if (!options.dataDir.empty()) Platform::Application::Paths::SetDataDir(options.dataDir);
    const std::filesystem::path placement = WindowLoop::PlacementFile("window");
    std::string error;
    std::unique_ptr<Window> window =
        Window::Open(WindowLoop::WindowOptions("CoveRun", options.width, options.height, options.sizeGiven, placement), error);
    if (!window) {
        std::fprintf(stderr, "coverun: cannot open a window: %s.\nRun with --headless to play without a display.\n",
                     error.c_str());
        return 1;
    }

    Options gameOptions = options;
    // The game lays out in the letterboxed viewport of the window it really got.
    gameOptions.width = std::max(window->Viewport().width, 1);
    gameOptions.height = std::max(window->Viewport().height, 1);
    JournalOutput journal;
    if (!journal.Open(options.journal)) return 1;
    // A player closes ad creatives with their buttons; only headless runs and the autopilot
    // (which does not look for close buttons) time them out.
    Platform::Packages::AdsSdk::SetAutoClose(HeadlessDriver::HasAutopilot());
    GameApp app(gameOptions);
    if (!app.Start()) {
        std::fprintf(stderr, "coverun: %s\n", app.FailureReason().c_str());
        return 1;
    }
    FrameStats intervals;
    int status = 0;
    {
        GamePlay play(app, *window, options);
        journal.Follow(&app.World());
        intervals = WindowLoop::Run(*window, play.Hooks(), {placement});
        play.Finish();
        app.Shutdown();
        status = play.ReportScriptProblems(status);
        Platform::Engine::Journal::Record("frame_times", intervals.ToJson());
        Platform::Engine::Journal::Record("summary", {{"frames", app.World().FrameCount()},
                                                      {"levels_played", journal.LevelsPlayed()},
                                                      {"resident_kb", ResidentKilobytes()}});
        Log::Info("Frames: " + std::to_string(intervals.Count()) + ", mean " + std::to_string(intervals.MeanMs()) +
                  " ms, worst " + std::to_string(intervals.MaxMs()) + " ms, " + std::to_string(intervals.Over(25)) +
                  " over 25 ms");
        journal.Follow(nullptr);
    }
    return status;
}

}  // namespace App
