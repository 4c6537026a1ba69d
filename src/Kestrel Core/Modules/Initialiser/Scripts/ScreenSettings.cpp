/*
 * Passes the build's screen choices to the display, then journals what the display reports back
 * rather than what was asked of it.
 */
#include "Kestrel Core/Modules/Initialiser/Scripts/ScreenSettings.h"

#include "Platform/Application/Display.h"
#include "Platform/Engine/Journal.h"

namespace Kestrel {

// Apply hands sleepTimeout over unconverted, so the two sentinels have to be equal.
static_assert(ScreenSettings::NEVER_SLEEP == Platform::Application::Display::NEVER_SLEEP);

int ScreenSettings::TargetFrameRate(unsigned numerator, unsigned denominator) const {
    // The zero check on the denominator has to come before the division below.
    if (!followDisplayRefreshRate || numerator == 0 || denominator == 0) return defaultFrameRate;
    return static_cast<int>(numerator / denominator);
}

void ScreenSettings::Apply(unsigned numerator, unsigned denominator) const {
    // The window paces its frames and keeps the screen on by these.
    Platform::Application::Display::SetSleepTimeout(sleepTimeout);
    Platform::Application::Display::SetTargetFrameRate(TargetFrameRate(numerator, denominator));
    Platform::Engine::Journal::Record("screen", {{"sleep_timeout", AppliedSleepTimeout()}, {"target_frame_rate", AppliedTargetFrameRate()}});
}

void ScreenSettings::Apply() const {
    const int hz = Platform::Application::Display::RefreshRate();
    // A rate of zero or less becomes 0/1, which TargetFrameRate answers with the default.
    Apply(hz > 0 ? static_cast<unsigned>(hz) : 0u, 1u);
}

int ScreenSettings::AppliedSleepTimeout() { return Platform::Application::Display::SleepTimeout(); }
int ScreenSettings::AppliedTargetFrameRate() { return Platform::Application::Display::PacedFrameRate(); }

}  // namespace Kestrel
