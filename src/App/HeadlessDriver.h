// Runs the game without a window on a fixed 1/60 s step, feeding the input script and writing
// the journal. The contract for automated play and QA.
#pragma once

#include <functional>
#include <string>

#include "App/GameApp.h"
#include "App/Script.h"

namespace App {

class HeadlessDriver {
public:
    static constexpr float FRAME_SECONDS = 1.0f / 60.0f;

    // Takes a screenshot of the current frame into `file`; the offscreen renderer's
    // (TakeHeadlessScreenshot) unless replaced.
    using ScreenshotFn = std::function<bool(GameApp&, const std::string& file)>;
    static void SetScreenshotFunction(ScreenshotFn fn);

    // Automated play besides the script (the crash and soak tool): called with the app before
    // every frame.
    struct Autopilot {
        std::function<void(GameApp&)> beforeFrame;
    };
    static void SetAutopilot(Autopilot autopilot);
    // Gives the autopilot, when one is set, its turn before a frame (the window driver too).
    static void StepAutopilot(GameApp& app);
    static bool HasAutopilot();

    // A "memory" journal line (ResourceCounts) after start-up and then every this many level
    // results, so a long run shows whether anything grows.
    static constexpr long long MEMORY_RECORD_EVERY_LEVELS = 100;

    // Runs to the end; the process exit status.
    static int Run(const Options& options);
};

}  // namespace App
