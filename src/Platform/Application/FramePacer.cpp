#include "Platform/Application/FramePacer.h"

#include <algorithm>

namespace Platform::Application {

double FramePacer::WaitAfter(double frameStart, double now, const Pace& pace) {
    const int display = std::max(pace.displayHz, 1);
    const int target = pace.targetFps > 0 ? pace.targetFps : display;
    // A frame presented in under half a refresh did not wait for the display: vsync is off in
    // the driver, whatever it said.
    const bool vsyncPaced = pace.vsync && !pace.hidden && now - frameStart >= 0.5 / display;
    if (vsyncPaced && target >= display) {
        due_ = now;
        started_ = true;
        return 0.0;
    }
    const double period = 1.0 / target;
    if (!started_) {
        due_ = frameStart;
        started_ = true;
    }
    due_ += period;
    // More than a frame behind (a stall, a slow frame): start counting again from now.
    if (due_ < now - period) due_ = now;
    return std::max(0.0, due_ - now);
}

}  // namespace Platform::Application
