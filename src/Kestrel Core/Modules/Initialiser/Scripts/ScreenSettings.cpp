#include "Kestrel Core/Modules/Initialiser/Scripts/ScreenSettings.h"

#include "Platform/Application/Display.h"
#include "Platform/Engine/Journal.h"

namespace Kestrel {

namespace {
int g_sleepTimeout = ScreenSettings::NEVER_SLEEP;
int g_targetFrameRate = 60;
}  // namespace

int ScreenSettings::TargetFrameRate(unsigned numerator, unsigned denominator) const {
    if (!followDisplayRefreshRate || numerator == 0 || denominator == 0) return defaultFrameRate;
    return static_cast<int>(numerator / denominator);
}

void ScreenSettings::Apply(unsigned numerator, unsigned denominator) const {
    g_sleepTimeout = sleepTimeout;
    g_targetFrameRate = TargetFrameRate(numerator, denominator);
    Platform::Engine::Journal::Record("screen", {{"sleep_timeout", g_sleepTimeout}, {"target_frame_rate", g_targetFrameRate}});
}

void ScreenSettings::Apply() const {
    const int hz = Platform::Application::Display::RefreshRate();
    Apply(hz > 0 ? static_cast<unsigned>(hz) : 0u, 1u);
}

int ScreenSettings::AppliedSleepTimeout() { return g_sleepTimeout; }
int ScreenSettings::AppliedTargetFrameRate() { return g_targetFrameRate; }

}  // namespace Kestrel
