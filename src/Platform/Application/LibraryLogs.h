// What the libraries under the game say (SDL's log, ALSA's error messages) goes to the game's
// log at debug level: in the log file and the journal, not on the player's terminal. ALSA, for
// one, prints a screenful when the machine has no sound card, and the game then plays silently
// and says so in one line of its own.
#pragma once

#include <cstddef>

namespace Platform::Application {

class LibraryLogs {
public:
    // Routes both, once per process; later calls do nothing. Call before the window and the
    // audio open.
    static void RouteToDebugLog();
    // Whether ALSA's messages could be routed (libasound is loaded in this process).
    static bool AlsaRouted();
    // Messages that came from another thread (the audio thread) wait here, so the log's
    // listeners hear them on the main thread; the frame loop calls this once a frame.
    static void Flush();

    // Messages kept back from other threads between two flushes, at most; later ones are counted.
    static constexpr std::size_t MAX_WAITING = 64;
};

}  // namespace Platform::Application
