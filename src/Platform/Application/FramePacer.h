// Keeps the window's frames to the frame rate the game asks for. Presenting waits for the
// display when vsync works, and that is pace enough while the game asks for the display's rate
// or more; otherwise (no vsync, a minimised window, a driver that ignores vsync, or a target
// below the display's rate) the pacer says how long to wait so the frames keep to the target on
// average, without drifting and without racing to catch up after a stall.
#pragma once

namespace Platform::Application {

class FramePacer {
public:
    struct Pace {
        int targetFps = 60;   // frames per second asked for (Display::PacedFrameRate)
        int displayHz = 60;   // the display's refresh rate
        bool vsync = false;   // presenting waits for the display
        bool hidden = false;  // minimised: presenting does not wait
    };

    // Seconds to wait after a frame that started at `frameStart` and was presented at `now`
    // (seconds on any steady clock).
    double WaitAfter(double frameStart, double now, const Pace& pace);

private:
    double due_ = 0;  // when the next frame should start
    bool started_ = false;
};

}  // namespace Platform::Application
