#include "Platform/TemplateCore/TweenCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/Engine/Log.h"

namespace Platform::TemplateCore {
namespace {

using Interp = TweenCurve::Interpolation;

struct CurveCase {
    float time;
    float expected;
};

TEST(TweenCurveTest, LinearCurveJoinsKeysWithStraightSegmentsAndHoldsItsEnds) {
    // Keys given out of order on purpose: the curve sorts them.
    const TweenCurve curve({{1, 1}, {0, 0}, {0.5f, 2}}, Interp::Linear);
    const CurveCase cases[] = {
        {-1, 0}, {0, 0}, {0.25f, 1}, {0.5f, 2}, {0.75f, 1.5f}, {1, 1}, {3, 1},
    };
    for (const CurveCase& c : cases) EXPECT_FLOAT_EQ(curve.Evaluate(c.time), c.expected) << "t = " << c.time;
}

TEST(TweenCurveTest, SmoothCurveUsesTheKeysTangents) {
    // Flat tangents at both ends: the classic slow-in slow-out, 3s^2 - 2s^3.
    const TweenCurve easeInOut = TweenCurve::EaseInOut01();
    const CurveCase flat[] = {{0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}};
    for (const CurveCase& c : flat) EXPECT_NEAR(easeInOut.Evaluate(c.time), c.expected, 1e-6) << "t = " << c.time;

    // Tangents of 1 on a segment from 0 to 1 make the Hermite segment the straight line.
    const TweenCurve straight({{0, 0, 1, 1}, {1, 1, 1, 1}}, Interp::Smooth);
    for (float t : {0.1f, 0.4f, 0.9f}) EXPECT_NEAR(straight.Evaluate(t), t, 1e-6);

    // A steep start overshoots: a slope of 4 leaving the first key.
    const TweenCurve overshoot({{0, 0, 0, 4}, {1, 1, 0, 0}}, Interp::Smooth);
    EXPECT_GT(overshoot.Evaluate(0.6f), 1.0f);
}

TEST(TweenCurveTest, SmoothThroughPassesEveryPointWithoutPausingThere) {
    const TweenCurve curve = TweenCurve::SmoothThrough({{0, 0}, {0.5f, 0.8f}, {1, 1}});
    EXPECT_FLOAT_EQ(curve.Evaluate(0), 0);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.8f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 1);
    // The middle key's slope follows its neighbours: (1 - 0) / (1 - 0).
    EXPECT_FLOAT_EQ(curve.Keys()[1].inTangent, 1.0f);
    EXPECT_FLOAT_EQ(curve.Keys()[1].outTangent, 1.0f);
    EXPECT_LT(curve.Evaluate(0.49f), curve.Evaluate(0.51f));
}

TEST(TweenCurveTest, DegenerateCurvesGiveSoundValues) {
    EXPECT_EQ(TweenCurve{}.Evaluate(0.5f), 0.0f);
    EXPECT_EQ(TweenCurve({{0.3f, 7}}, Interp::Smooth).Evaluate(0.9f), 7.0f);
    // Two keys at one time make a step to the later key.
    const TweenCurve step({{0, 0}, {0.5f, 0}, {0.5f, 1}, {1, 1}}, Interp::Linear);
    EXPECT_FLOAT_EQ(step.Evaluate(0.25f), 0.0f);
    EXPECT_FLOAT_EQ(step.Evaluate(0.75f), 1.0f);
    EXPECT_EQ(TweenCurve::Linear01().Evaluate(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(TweenCurveTest, BrokenKeysFromDataAreDroppedWithAWarning) {
    Engine::LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const TweenCurve curve({{0, 0}, {nan, 5}, {0.5f, inf}, {1, 1, nan, inf}}, Interp::Smooth);
    EXPECT_TRUE(log.Contains("[Tween] Curve keys without a finite time or value were dropped."));
    ASSERT_EQ(curve.Keys().size(), 2u);
    for (float t = 0; t <= 1.0f; t += 0.125f) {
        const float v = curve.Evaluate(t);
        EXPECT_TRUE(std::isfinite(v)) << "t = " << t;
    }
}

}  // namespace
}  // namespace Platform::TemplateCore
