/*
 * Plays a run as a loop of fixed steps that ends when the game asks to quit or its clock reaches
 * the time limit. Before a frame the autopilot acts first, then the script, so the frame sees the
 * input of both. The journal is opened before the app is built and destroyed after it, so start-up
 * and shut-down can still be recorded. The screenshot function and the autopilot belong to the
 * process, not to a run, and stay set until replaced.
 */
#include "App/HeadlessDriver.h"

#include <chrono>
#include <thread>

#include "App/FrameStats.h"
#include "App/GameScene.h"
#include "App/HeadlessScreenshots.h"
#include "App/JournalOutput.h"
#include "App/ResourceCounts.h"
#include "App/ScriptPlayer.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"

namespace App {

namespace {

using Platform::Engine::Journal;
using Platform::Engine::Log;

// A function-local static is built on first use, so it is ready even if a setter runs during
// another file's static initialisation.
HeadlessDriver::ScreenshotFn& Screenshooter() {
    static HeadlessDriver::ScreenshotFn fn = TakeHeadlessScreenshot;
    return fn;
}

HeadlessDriver::Autopilot& Pilot() {
    static HeadlessDriver::Autopilot pilot;
    return pilot;
}

}  // namespace

void HeadlessDriver::SetScreenshotFunction(ScreenshotFn fn) { Screenshooter() = std::move(fn); }

void HeadlessDriver::SetAutopilot(Autopilot autopilot) { Pilot() = std::move(autopilot); }

bool HeadlessDriver::HasAutopilot() { return static_cast<bool>(Pilot().beforeFrame); }

void HeadlessDriver::StepAutopilot(GameApp& app) {
    if (Pilot().beforeFrame) Pilot().beforeFrame(app);
}

int HeadlessDriver::Run(const Options& options) {
    JournalOutput journal;
    if (!journal.Open(options.journal)) return 1;
    GameApp app(options);
    ScriptPlayer script;
    script.Load(options.script);

    int status = 0;
    if (!app.Start()) {
        status = 1;
    } else {
        journal.Follow(&app.World());
        bool screenshotDone = false;
        // No limit given becomes 1e18 seconds, which the loop cannot reach in practice.
        const double limit = options.seconds ? *options.seconds : 1e18;
        const auto wallStart = std::chrono::steady_clock::now();
        int frame = 0;
        FrameStats work;  // the time each frame took to compute (a headless run is not paced)
        long long memoryMark = 0;  // level results / MEMORY_RECORD_EVERY_LEVELS at the last "memory" line
        auto recordMemory = [&] {
            nlohmann::ordered_json fields = {{"levels_played", journal.LevelsPlayed()}};
            fields.update(ResourceCounts::Of(&app.World()));
            Journal::Record("memory", std::move(fields));
        };
        recordMemory();
        // The tolerance absorbs rounding in the game clock, which could otherwise let one extra
        // frame run at the limit.
        while (!app.QuitRequested() && app.World().TimeSeconds() + 1e-9 < limit) {
            StepAutopilot(app);
            const double now = app.World().TimeSeconds();
            script.Feed(app, now, Screenshooter());
            const auto frameStart = std::chrono::steady_clock::now();
            app.Frame(FRAME_SECONDS);
            work.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart).count());
            ++frame;
            // Comparing quotients writes one line per hundred: 99 results give 0, 100 give 1, and
            // later frames still at 100 add nothing. A count that jumps past a multiple is noticed
            // too.
            if (journal.LevelsPlayed() / MEMORY_RECORD_EVERY_LEVELS != memoryMark) {
                memoryMark = journal.LevelsPlayed() / MEMORY_RECORD_EVERY_LEVELS;
                recordMemory();
            }
            if (!screenshotDone && !options.screenshot.empty() && options.screenshotAt >= 0 &&
                app.World().TimeSeconds() + 1e-9 >= options.screenshotAt) {
                screenshotDone = true;
                if (Screenshooter()) Screenshooter()(app, options.screenshot);
            }
            if (options.realtime) {
                // The due time comes from the start and the frame count, so a slow frame is caught
                // up instead of delaying the ones after it.
                const auto due = wallStart + std::chrono::duration<double>(frame * static_cast<double>(FRAME_SECONDS));
                std::this_thread::sleep_until(due);
            }
        }
        // With no time set, or one the run never reached, the picture shows the last frame, taken
        // before shut-down.
        if (!screenshotDone && !options.screenshot.empty()) {
            if (Screenshooter()) Screenshooter()(app, options.screenshot);
            else Log::Warning("This build cannot take screenshots");
        }
        app.Shutdown();
        Journal::Record("frame_times", work.ToJson());
    }

    const bool started = status == 0;
    status = script.ReportProblems(status);
    nlohmann::ordered_json summary = {{"frames", started ? app.World().FrameCount() : 0}, {"levels_played", journal.LevelsPlayed()}};
    // Every handle count after shut-down too, so a leak shows in the last line; a game that did
    // not start has no world to count.
    summary.update(ResourceCounts::Of(started ? &app.World() : nullptr));
    if (!started) summary.update({{"objects_alive", 0}, {"routines_alive", 0}});
    Journal::Record("summary", summary);
    // The world goes with the app, before the journal: stop reading its clock.
    journal.Follow(nullptr);
    return status;
}

}  // namespace App
