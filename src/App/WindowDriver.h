// Runs the game in a window: the window's pointer and focus become the game's, each frame runs
// with the real time that passed (WindowLoop paces it to the game's target frame rate), and the
// render system draws into the letterboxed portrait viewport.
#pragma once

#include "App/CommandLine.h"

namespace App {

class WindowDriver {
public:
    // Runs to the end; the process exit status (1 with a clear message when no window can be
    // opened).
    static int Run(const Options& options);
};

}  // namespace App
