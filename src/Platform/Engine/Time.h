// The game clock of the current world. Scaled time follows the time scale; unscaled time does
// not. Inside FixedUpdate and physics callbacks DeltaTime() is the fixed step.
#pragma once

namespace Platform::Engine {

class Time {
public:
    static constexpr float FIXED_DELTA_TIME = 0.02f;  // seconds of scaled time per physics step

    static float DeltaTime();          // seconds of scaled time in this frame (or the fixed step)
    static float UnscaledDeltaTime();  // seconds of real time in this frame
    static float FixedDeltaTime() { return FIXED_DELTA_TIME; }
    static double TimeSeconds();       // scaled seconds since the world started
    static double UnscaledTime();      // unscaled seconds since the world started
    static float TimeSinceLevelLoad(); // scaled seconds since the last scene load
    static float TimeScale();
    static void SetTimeScale(float scale);
    static long long FrameCount();
};

}  // namespace Platform::Engine
