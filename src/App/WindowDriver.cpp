#include "App/WindowDriver.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "App/FrameStats.h"
#include "App/Editor/EditorWindow.h"
#include "App/GameApp.h"
#include "App/HeadlessDriver.h"
#include "App/JournalOutput.h"
#include "App/ScriptPlayer.h"
#include "Platform/Application/Display.h"
#include "Platform/Application/Window.h"
#include "Platform/Engine/Input.h"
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
using Platform::Engine::Input;
using Platform::Engine::Log;
using Platform::Engine::Vector2;

namespace {

// The window's area outside the game's viewport, in the current draw colour.
void FillBars(SDL_Renderer* renderer, const Display::Area& v) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const SDL_Rect bars[4] = {{0, 0, w, v.y},
                              {0, v.y + v.height, w, h - (v.y + v.height)},
                              {0, v.y, v.x, v.height},
                              {v.x + v.width, v.y, w - (v.x + v.width), v.height}};
    for (const SDL_Rect& r : bars) {
        if (r.w > 0 && r.h > 0) SDL_RenderFillRect(renderer, &r);
    }
}

// The game sees its viewport as its screen: the interface and the camera lay out in it.
void ApplyViewport(const Display::Area& viewport) {
    if (viewport.width <= 0 || viewport.height <= 0) return;
    const Vector2 size{static_cast<float>(viewport.width), static_cast<float>(viewport.height)};
    if (Platform::UI::Canvas::ViewportSize() != size) Platform::UI::Canvas::SetViewportSize(size.x, size.y);
    if (Platform::Render::Camera* camera = Platform::Render::Camera::Main(); camera && camera->ScreenSize() != size) {
        camera->SetScreenSize(size);
    }
}

bool TakeScreenshot(GameApp& app, const std::string& file, int width, int height) {
    return Platform::Render::OffscreenRenderer::Screenshot(app.World(), width, height, file);
}

// The picture the window shows (read back before it is presented), so a screenshot taken with
// a window is exactly what the player saw; the offscreen renderer stands in if the renderer
// cannot read back.
bool SaveWindowPicture(GameApp& app, SDL_Renderer* renderer, const Display::Area& viewport, const std::string& file) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, viewport.width, viewport.height, 32, SDL_PIXELFORMAT_RGBA32);
    bool saved = false;
    if (surface) {
        SDL_RenderSetViewport(renderer, nullptr);
        const SDL_Rect area{viewport.x, viewport.y, viewport.width, viewport.height};
        if (SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) == 0) {
            if (IMG_SavePNG(surface, file.c_str()) == 0) {
                saved = true;
                Log::Info("Screenshot written to " + file);
            } else {
                Log::Error("Cannot write the screenshot " + file + ": " + IMG_GetError());
            }
        }
        SDL_FreeSurface(surface);
    }
    return saved || TakeScreenshot(app, file, viewport.width, viewport.height);
}

}  // namespace

void InstallHeadlessScreenshots() {
    HeadlessDriver::SetScreenshotFunction([](GameApp& app, const std::string& file) {
        // Offscreen drawing needs no display; make sure nothing in SDL goes looking for one.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        const Options& o = app.GetOptions();
        return TakeScreenshot(app, file, o.width, o.height);
    });
}

int WindowDriver::Run(const Options& options) {
    if (options.editor) return Editor::EditorWindow::Run(options);
    std::string error;
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "coverun: SDL cannot start (%s)\n", SDL_GetError());
        return 1;
    }
    Window::Options windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    const char* software = std::getenv("COVERUN_SOFTWARE_RENDERER");
    windowOptions.software = software && *software && std::string(software) != "0";
    std::unique_ptr<Window> window = Window::Open(windowOptions, error);
    if (!window) {
        std::fprintf(stderr, "coverun: cannot open a window: %s.\nRun with --headless to play without a display.\n",
                     error.c_str());
        SDL_Quit();
        return 1;
    }

    Options gameOptions = options;
    // The game lays out in the letterboxed viewport of the window it really got.
    gameOptions.width = std::max(window->Viewport().width, 1);
    gameOptions.height = std::max(window->Viewport().height, 1);
    JournalOutput journal;
    if (!journal.Open(options.journal)) {
        window.reset();
        SDL_Quit();
        return 1;
    }
    int status = 0;
    {
        // A player closes ad creatives with their buttons; only headless runs and the autopilot
        // (which does not look for close buttons) time them out.
        Platform::Packages::AdsSdk::SetAutoClose(HeadlessDriver::HasAutopilot());
        GameApp app(gameOptions);
        ScriptPlayer script;
        script.Load(options.script);
        if (!app.Start()) {
            std::fprintf(stderr, "coverun: %s\n", app.FailureReason().c_str());
            status = 1;
        } else {
            Platform::Render::RenderSystem render(app.World(), window->Renderer());
            app.World().AddSystem(&render);
            journal.Follow(&app.World());
            // Script screenshots wait for the frame to be drawn, then read the window back.
            std::vector<std::string> pendingShots;
            const ScriptPlayer::ScreenshotFn shoot = [&pendingShots](GameApp&, const std::string& file) {
                pendingShots.push_back(file);
                return true;
            };
            // Present-to-present intervals: what the player sees as smoothness.
            FrameStats intervals;
            Uint64 lastPresent = 0;
            bool screenshotDone = false;
            const double limit = options.seconds ? *options.seconds : 1e18;
            Uint64 last = SDL_GetPerformanceCounter();
            const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
            bool running = true;
            bool hidden = false;
            while (running) {
                for (const Window::Event& e : window->PollEvents()) {
                    using K = Window::Event::Kind;
                    switch (e.kind) {
                        case K::Quit: running = false; break;
                        case K::FocusGained:
                            app.World().PostFocus(true);
                            app.World().PostPause(false);
                            break;
                        case K::FocusLost:
                            app.World().PostFocus(false);
                            app.World().PostPause(true);
                            break;
                        case K::Resized: break;
                        case K::PointerDown: Input::QueueDown(e.position); break;
                        case K::PointerMove: Input::QueueMove(e.position); break;
                        case K::PointerUp: Input::QueueUp(e.position); break;
                    }
                }
                if (!running) break;
                hidden = (SDL_GetWindowFlags(window->Handle()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
                const Display::Area viewport = window->Viewport();
                ApplyViewport(viewport);
                render.SetViewport({viewport.x, viewport.y, viewport.width, viewport.height});

                const Uint64 now = SDL_GetPerformanceCounter();
                const float dt = std::clamp(static_cast<float>(static_cast<double>(now - last) / frequency), 0.0f, MAX_FRAME_SECONDS);
                last = now;
                // The bars around the game's picture. A software frame fills only them (the
                // sea covers the rest; clearing the whole window cost a millisecond a frame).
                SDL_RenderSetViewport(window->Renderer(), nullptr);
                SDL_SetRenderDrawColor(window->Renderer(), 6, 32, 58, 255);
                if (render.DrewDirectly()) {
                    FillBars(window->Renderer(), viewport);
                } else {
                    SDL_RenderClear(window->Renderer());
                }
                script.Feed(app, app.World().TimeSeconds(), shoot);
                HeadlessDriver::StepAutopilot(app);
                app.Frame(dt);
                for (const std::string& file : pendingShots) SaveWindowPicture(app, window->Renderer(), viewport, file);
                pendingShots.clear();
                if (!screenshotDone && !options.screenshot.empty() && options.screenshotAt >= 0 &&
                    app.World().TimeSeconds() + 1e-9 >= options.screenshotAt) {
                    screenshotDone = true;
                    SaveWindowPicture(app, window->Renderer(), viewport, options.screenshot);
                }
                SDL_RenderPresent(window->Renderer());
                const Uint64 presented = SDL_GetPerformanceCounter();
                // A hidden window is not drawn for anyone: its frames say nothing about smoothness.
                if (lastPresent && !hidden) intervals.Add(static_cast<double>(presented - lastPresent) * 1000.0 / frequency);
                lastPresent = presented;
                if (app.QuitRequested() || app.World().TimeSeconds() + 1e-9 >= limit) running = false;

                // Presenting waits for the display when vsync works. Without it (or while
                // minimised, or when a driver ignores it: the frame then took far less than a
                // refresh) the loop keeps to the display's rate instead of spinning.
                const double period = 1.0 / std::max(Display::RefreshRate(), 1);
                const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
                if (!window->HasVsync() || hidden || spent < period * 0.5) {
                    if (spent < period) SDL_Delay(static_cast<Uint32>((period - spent) * 1000.0));
                }
            }
            if (!screenshotDone && !options.screenshot.empty()) {
                TakeScreenshot(app, options.screenshot, window->Viewport().width, window->Viewport().height);
            }
            app.Shutdown();
            status = script.ReportProblems(status);
            Platform::Engine::Journal::Record("frame_times", intervals.ToJson());
            Platform::Engine::Journal::Record("summary", {{"frames", app.World().FrameCount()},
                                                          {"levels_played", journal.LevelsPlayed()},
                                                          {"resident_kb", ResidentKilobytes()}});
            Log::Info("Frames: " + std::to_string(intervals.Count()) + ", mean " + std::to_string(intervals.MeanMs()) +
                      " ms, worst " + std::to_string(intervals.MaxMs()) + " ms, " + std::to_string(intervals.Over(25)) +
                      " over 25 ms");
            journal.Follow(nullptr);
            app.World().RemoveSystem(&render);
        }
    }
    window.reset();
    SDL_Quit();
    return status;
}

}  // namespace App
