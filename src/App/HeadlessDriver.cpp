#include "App/HeadlessDriver.h"

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "App/GameScene.h"
#include "App/WindowDriver.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Render/Camera.h"
#include "Platform/UI/UIQuery.h"

namespace App {

namespace {

using Platform::Engine::Input;
using Platform::Engine::Journal;
using Platform::Engine::Log;
using Platform::Engine::Vector2;

HeadlessDriver::ScreenshotFn& Screenshooter() {
    static HeadlessDriver::ScreenshotFn fn;
    return fn;
}

int OpenFileCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.' ? 1 : 0;
        closedir(d);
        --n;  // the directory stream itself
    }
    return n;
}

// Pointer input in flight: a press that releases next frame, or a drag along a polyline.
struct Gesture {
    bool active = false;
    bool isDrag = false;
    std::vector<Vector2> points;
    double start = 0, duration = 0;
    int releaseFrame = -1;  // for taps: frame at which the release is queued
};

Vector2 ToScreen(const ScriptEvent& e, Vector2 p) {
    if (!e.world) return p;
    Platform::Render::Camera* cam = Platform::Render::Camera::Main();
    if (!cam) {
        Log::Warning("Script line " + std::to_string(e.line) + ": world coordinates need a camera; using them as pixels");
        return p;
    }
    const auto s = cam->WorldToScreenPoint({p.x, 0.0f, p.y});
    return {s.x, s.y};
}

Vector2 AlongPolyline(const std::vector<Vector2>& pts, double fraction) {
    if (pts.size() == 1 || fraction <= 0) return pts.front();
    if (fraction >= 1) return pts.back();
    double total = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) total += (pts[i] - pts[i - 1]).Length();
    double target = total * fraction;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const double seg = (pts[i] - pts[i - 1]).Length();
        if (target <= seg && seg > 0) {
            const float f = static_cast<float>(target / seg);
            return pts[i - 1] + (pts[i] - pts[i - 1]) * f;
        }
        target -= seg;
    }
    return pts.back();
}

}  // namespace

void HeadlessDriver::SetScreenshotFunction(ScreenshotFn fn) { Screenshooter() = std::move(fn); }

int HeadlessDriver::Run(const Options& options) {
    InstallHeadlessScreenshots();
    // The journal goes to a file or stdout; log lines go into it as well.
    std::ofstream journalFile;
    std::ostream* journal = nullptr;
    if (options.journal == "-") {
        journal = &std::cout;
    } else if (!options.journal.empty()) {
        journalFile.open(options.journal, std::ios::trunc);
        if (!journalFile) {
            std::fprintf(stderr, "coverun: cannot write the journal file %s\n", options.journal.c_str());
            return 1;
        }
        journal = &journalFile;
    }
    long long levelsPlayed = 0;
    Journal::SetSink([journal, &levelsPlayed](const nlohmann::ordered_json& line) {
        if (line["event"] == "level_result") ++levelsPlayed;
        if (journal) *journal << line.dump() << '\n';
    });
    const int logListener = Log::AddListener([](Platform::Engine::LogLevel level, std::string_view text) {
        Journal::Record("log", {{"level", Platform::Engine::ToString(level)}, {"text", std::string(text)}});
    });
    if (options.journal == "-") Log::SetStderrLevel(Platform::Engine::LogLevel::Warning);

    GameApp app(options);
    Platform::Engine::World* worldPtr = nullptr;
    Journal::SetClock([&worldPtr] { return worldPtr ? worldPtr->TimeSeconds() : 0.0; },
                      [&worldPtr] { return worldPtr ? worldPtr->FrameCount() : 0LL; });

    Script script;
    if (!options.script.empty()) {
        script = LoadScript(options.script);
        for (const auto& e : script.errors) Log::Error("Script " + options.script + ": " + e);
    }

    int status = 0;
    if (!app.Start()) {
        status = 1;
    } else {
        worldPtr = &app.World();
        std::size_t next = 0;
        Gesture gesture;
        bool screenshotDone = false;
        const double limit = options.seconds ? *options.seconds : 1e18;
        const auto wallStart = std::chrono::steady_clock::now();
        int frame = 0;
        while (!app.QuitRequested() && app.World().TimeSeconds() + 1e-9 < limit) {
            const double now = app.World().TimeSeconds();
            // Script lines due by the start of this frame.
            while (next < script.events.size() && script.events[next].t <= now + 1e-9) {
                const ScriptEvent& e = script.events[next++];
                using K = ScriptEvent::Kind;
                switch (e.kind) {
                    case K::Tap:
                        Input::QueueDown(ToScreen(e, e.points[0]));
                        Input::QueueUp(ToScreen(e, e.points[0]));
                        break;
                    case K::Down: Input::QueueDown(ToScreen(e, e.points[0])); break;
                    case K::Move: Input::QueueMove(ToScreen(e, e.points[0])); break;
                    case K::Up: Input::QueueUp(ToScreen(e, e.points[0])); break;
                    case K::Drag: {
                        gesture = Gesture{};
                        gesture.active = true;
                        gesture.isDrag = true;
                        for (Vector2 p : e.points) gesture.points.push_back(ToScreen(e, p));
                        gesture.start = now;
                        gesture.duration = e.duration;
                        Input::QueueDown(gesture.points.front());
                        break;
                    }
                    case K::Click: {
                        auto centre = Platform::UI::UIQuery::ScreenCenter(app.World(), e.text);
                        if (!centre) {
                            Log::Warning("Script line " + std::to_string(e.line) + ": no visible UI element named \"" + e.text + "\"");
                            break;
                        }
                        Input::QueueDown(*centre);
                        Input::QueueUp(*centre);
                        break;
                    }
                    case K::Focus: app.World().PostFocus(e.flag); break;
                    case K::Screenshot:
                        if (Screenshooter()) Screenshooter()(app, e.text);
                        else Log::Warning("Script line " + std::to_string(e.line) + ": this build cannot take screenshots");
                        break;
                    case K::Quit: app.World().PostQuit(); break;
                }
            }
            if (gesture.active) {
                const double f = gesture.duration > 0 ? (now - gesture.start) / gesture.duration : 1.0;
                Input::QueueMove(AlongPolyline(gesture.points, f));
                if (f >= 1.0) {
                    Input::QueueUp(gesture.points.back());
                    gesture.active = false;
                }
            }
            app.Frame(FRAME_SECONDS);
            ++frame;
            if (!screenshotDone && !options.screenshot.empty() && options.screenshotAt >= 0 &&
                app.World().TimeSeconds() + 1e-9 >= options.screenshotAt) {
                screenshotDone = true;
                if (Screenshooter()) Screenshooter()(app, options.screenshot);
            }
            if (options.realtime) {
                const auto due = wallStart + std::chrono::duration<double>(frame * static_cast<double>(FRAME_SECONDS));
                std::this_thread::sleep_until(due);
            }
        }
        if (!screenshotDone && !options.screenshot.empty()) {
            if (Screenshooter()) Screenshooter()(app, options.screenshot);
            else Log::Warning("This build cannot take screenshots");
        }
        app.Shutdown();
    }

    Journal::Record("summary", {{"frames", worldPtr ? worldPtr->FrameCount() : 0},
                                {"levels_played", levelsPlayed},
                                {"objects_alive", worldPtr ? worldPtr->ObjectCount() : 0},
                                {"routines_alive", worldPtr ? worldPtr->Routines().AliveCount() : 0},
                                {"open_files", OpenFileCount()}});
    Log::RemoveListener(logListener);
    Journal::SetSink(nullptr);
    Journal::SetClock(nullptr, nullptr);
    if (journal) journal->flush();
    return status;
}

}  // namespace App
