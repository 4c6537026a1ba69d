// Runs the game in a window: SDL events become the game's pointer and focus events, each frame
// runs with the real time that passed (paced by vsync or by the display's refresh rate), and
// the render system draws into the letterboxed portrait viewport.
#pragma once

#include "App/CommandLine.h"

namespace App {

class WindowDriver {
public:
    // Longest frame step handed to the game, seconds: after a stall the game slows down
    // rather than jumping ahead.
    static constexpr float MAX_FRAME_SECONDS = 0.1f;

    // Runs to the end; the process exit status (1 with a clear message when no window can be
    // opened).
    static int Run(const Options& options);
};

// Gives the headless driver its screenshots: the software renderer on an offscreen surface,
// with the window's drawing code. The game program installs it at start-up.
void InstallHeadlessScreenshots();

}  // namespace App
