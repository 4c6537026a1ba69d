// The screen settings of the build: how long the display may stay on without a touch and the
// frame rate the game aims at. Applied by every start-up component, each time it is created.
#pragma once

namespace Kestrel {

class ScreenSettings {
public:
    static constexpr int NEVER_SLEEP = -1;

    int sleepTimeout = NEVER_SLEEP;        // seconds, or NEVER_SLEEP
    bool followDisplayRefreshRate = true;  // aim at the display's rate instead of the default
    int defaultFrameRate = 60;             // 30, 60, 90 or 120

    // Applies the settings to the application, with the display's refresh rate as
    // numerator / denominator (Hz).
    void Apply(unsigned numerator, unsigned denominator) const;
    // The same with the rate the display reports now.
    void Apply() const;

    // The target frame rate: the display's rate as a whole-number quotient (59.94 Hz gives 59)
    // when following it and both parts are known, else the default.
    int TargetFrameRate(unsigned numerator, unsigned denominator) const;

    // What was applied last (the application's settings on this build).
    static int AppliedSleepTimeout();
    static int AppliedTargetFrameRate();
};

}  // namespace Kestrel
