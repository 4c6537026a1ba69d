// The window's frames keep to the frame rate the game asks for: vsync paces them when the target
// is the display's rate, the pacer does otherwise, on average and without racing after a stall.
#include "Platform/Application/FramePacer.h"

#include <gtest/gtest.h>

namespace Platform::Application {
namespace {

TEST(FramePacerTest, WaitsOnlyWhenPresentingDidNotPaceTheFrame) {
    struct Case {
        const char* what;
        FramePacer::Pace pace;
        double frameSeconds;  // from the frame's start to its present
        double wait;
    };
    const Case cases[] = {
        {"vsync at the display's rate: presenting waited", {60, 60, true, false}, 0.016, 0.0},
        {"vsync and a target above the display: the display is the limit", {120, 60, true, false}, 0.016, 0.0},
        {"no vsync: the rest of the period", {60, 60, false, false}, 0.006, 1.0 / 60 - 0.006},
        {"a driver that ignores vsync (presented in a fraction of a refresh)", {60, 60, true, false}, 0.002, 1.0 / 60 - 0.002},
        {"minimised: presenting does not wait", {60, 60, true, true}, 0.016, 1.0 / 60 - 0.016},
        {"30 fps asked for on a 60 Hz display with vsync", {30, 60, true, false}, 0.0167, 1.0 / 30 - 0.0167},
        {"no target: the display's rate", {0, 144, false, false}, 0.002, 1.0 / 144 - 0.002},
        {"a slow frame does not wait", {60, 60, false, false}, 0.030, 0.0},
    };
    for (const Case& c : cases) {
        FramePacer pacer;
        EXPECT_NEAR(pacer.WaitAfter(10.0, 10.0 + c.frameSeconds, c.pace), c.wait, 1e-9) << c.what;
    }
}

TEST(FramePacerTest, KeepsTheRateOnAverageAndStartsAgainAfterAStall) {
    FramePacer pacer;
    const FramePacer::Pace pace{50, 60, false, false};  // 20 ms frames
    double now = 0;
    // Frames that take 5 ms, woken 1 ms late by the system: the late wake is taken off the next wait.
    for (int i = 0; i < 10; ++i) {
        const double start = now;
        const double wait = pacer.WaitAfter(start, start + 0.005, pace);
        EXPECT_NEAR(wait, i == 0 ? 0.015 : 0.014, 1e-9) << i;
        now = start + 0.005 + wait + 0.001;
    }
    EXPECT_NEAR(now, 0.201, 1e-9) << "ten frames in 200 ms, however late each wake";
    // A 300 ms stall: the next frames do not race to make up for it.
    const double stalled = now + 0.3;
    EXPECT_NEAR(pacer.WaitAfter(now, stalled, pace), 0.0, 1e-9);
    EXPECT_NEAR(pacer.WaitAfter(stalled, stalled + 0.005, pace), 0.015, 1e-9);
}

}  // namespace
}  // namespace Platform::Application
