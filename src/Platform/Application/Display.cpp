/*
 * Keeps three process-wide display settings and computes where a picture of fixed proportions sits
 * in an output. The settings live in function-local statics without a lock; the setters limit or
 * reject values, so readers can use them unchecked. Letterbox and KeepsScreenOn depend on their
 * arguments alone.
 */
#include "Platform/Application/Display.h"

#include <algorithm>
#include <cmath>

namespace Platform::Application {

namespace {
int& Rate() {
    static int hz = 60;
    return hz;
}
int& Target() {
    static int fps = 0;
    return fps;
}
int& Sleep() {
    static int seconds = Display::SYSTEM_SETTING;
    return seconds;
}
}  // namespace

int Display::TargetFrameRate() { return Target(); }
void Display::SetTargetFrameRate(int fps) { Target() = std::clamp(fps, 0, 1000); }
int Display::PacedFrameRate() { return Target() > 0 ? Target() : Rate(); }

int Display::SleepTimeout() { return Sleep(); }
// NEVER_SLEEP is negative as well and has to be let through; another negative such as -3 becomes
// SYSTEM_SETTING.
void Display::SetSleepTimeout(int seconds) { Sleep() = seconds < 0 && seconds != NEVER_SLEEP ? SYSTEM_SETTING : seconds; }

bool Display::KeepsScreenOn(int sleepTimeout, double secondsSinceInput) {
    if (sleepTimeout == NEVER_SLEEP) return true;
    // A timeout of its own: the screen stays on that long after the last input, then the
    // desktop's screensaver may take over.
    return sleepTimeout > 0 && secondsSinceInput < static_cast<double>(sleepTimeout);
}

int Display::RefreshRate() { return Rate(); }

void Display::SetRefreshRate(int hz) {
    if (hz >= 1 && hz <= 1000) Rate() = hz;
}

Display::Area Display::Letterbox(int outputWidth, int outputHeight, int aspectWidth, int aspectHeight) {
    if (outputWidth <= 0 || outputHeight <= 0 || aspectWidth <= 0 || aspectHeight <= 0) return {};
    // For 9:16 in 1920x1080, target is 0.5625 and output about 1.78, so height is 1080, width
    // 607.5 rounded to 608, and x 656.
    const double target = static_cast<double>(aspectWidth) / aspectHeight;
    const double output = static_cast<double>(outputWidth) / outputHeight;
    Area a;
    if (output > target) {
        // Wider than the game: bars at the sides.
        a.height = outputHeight;
        // A very narrow shape could round to 0, so one pixel is kept.
        a.width = std::max(1, static_cast<int>(std::lround(outputHeight * target)));
    } else {
        a.width = outputWidth;
        a.height = std::max(1, static_cast<int>(std::lround(outputWidth / target)));
    }
    a.width = std::min(a.width, outputWidth);
    a.height = std::min(a.height, outputHeight);
    a.x = (outputWidth - a.width) / 2;
    a.y = (outputHeight - a.height) / 2;
    return a;
}

}  // namespace Platform::Application
