// The tween kinds the pages and gameplay use, stepped with explicit frame times: the values a
// player would see at given moments of a pop, a pulse, a fade or a slide.
#include "Platform/TemplateCore/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/Engine/Log.h"
#include "Platform/TemplateCore/TweenCase.h"
#include "Platform/TemplateCore/TweenCurve.h"
#include "Platform/TemplateCore/TweenManager.h"

namespace Platform::TemplateCore {
namespace {

using Engine::Color;
using Engine::Vector2;
using Engine::Vector3;

class TweenTest : public ::testing::Test {
protected:
    void Step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) manager.Update(dt, dt);
    }
    Tween::Getter<Vector3> GetScale() {
        return [this] { return scale; };
    }
    Tween::Setter<Vector3> SetScale() {
        return [this](Vector3 s) { scale = s; };
    }

    TweenManager manager;
    Vector3 scale{1, 1, 1};
};

void ExpectUniform(Vector3 v, float expected, const std::string& when) {
    EXPECT_NEAR(v.x, expected, 1e-5) << when;
    EXPECT_NEAR(v.y, expected, 1e-5) << when;
    EXPECT_NEAR(v.z, expected, 1e-5) << when;
}

struct FractionCase {
    Ease::Type easing;
    float at;        // seconds into a 1 s tween from 0 to 100
    float expected;  // 100 x the easing's value
};

TEST_F(TweenTest, FloatTweenAppliesTheEasedValueAtTheFractionReached) {
    const FractionCase cases[] = {
        {Ease::Type::Linear, 0.25f, 25.0f},
        {Ease::Type::CubicOut, 0.5f, 87.5f},
        {Ease::Type::QuadIn, 0.5f, 25.0f},
        {Ease::Type::SineIn, 0.5f, 29.2893219f},
        {Ease::Type::BackOut, 0.5f, 137.5f},  // the pop overshoots before it settles
    };
    for (const FractionCase& c : cases) {
        float value = -1;
        Tween::DoFloat(0, 100, 1.0f, [&](float v) { value = v; }).SetEasing(c.easing);
        EXPECT_EQ(value, -1) << "nothing is applied before the first step";
        Step(c.at);
        EXPECT_NEAR(value, c.expected, 1e-3) << Ease::Name(c.easing) << " at " << c.at << " s";
        Step(1.0f);
        EXPECT_EQ(value, 100.0f) << Ease::Name(c.easing) << " must land exactly on its target";
    }
}

TEST_F(TweenTest, RewardCounterStepsAndCompletesOnce) {
    // The reward label: "+" and the truncated value at every step, then the completion.
    std::vector<std::string> texts;
    int completions = 0;
    Tween::DoFloat(0, 30, 0.5f, [&](float v) { texts.push_back("+" + std::to_string(static_cast<int>(v))); })
        .OnComplete([&] { ++completions; });
    Step(0.125f, 6);
    EXPECT_EQ(texts, (std::vector<std::string>{"+7", "+15", "+22", "+30"}));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ZeroDurationCompletesOnItsFirstStepWithTheTarget) {
    std::vector<float> values;
    int completions = 0;
    const TweenHandle h = Tween::DoFloat(3, 7, 0.0f, [&](float v) { values.push_back(v); })
                              .OnComplete([&] { ++completions; });
    EXPECT_TRUE(h.IsActive());
    Step(0.016f);
    EXPECT_EQ(values, std::vector<float>{7.0f});
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(h.IsActive());

    // Also with no time passing at all (a paused game still finishes an instant tween).
    float other = 0;
    Tween::DoFloat(0, 1, -2.0f, [&](float v) { other = v; });
    manager.Update(0, 0);
    EXPECT_EQ(other, 1.0f);
}

TEST_F(TweenTest, DelayWaitsThenTheRestOfTheFrameCountsAndTheStartIsReadWhenItBegins) {
    float fill = 1.0f;
    float applied = -1.0f;
    Tween::DoFloatTo([&] { return fill; }, [&](float v) { fill = applied = v; }, 0.0f, 0.3f).SetDelay(0.4f);
    Step(0.2f);
    EXPECT_EQ(applied, -1.0f) << "untouched during the delay";
    fill = 0.9f;  // something else moves it meanwhile: the tween starts from there
    Step(0.3f);   // 0.1 s past the delay
    EXPECT_NEAR(applied, 0.9f * (1.0f - 0.1f / 0.3f), 1e-5);
    Step(0.2f);
    EXPECT_EQ(fill, 0.0f);
}

TEST_F(TweenTest, ZeroDurationWithADelayWaitsForTheDelay) {
    float value = 0;
    Tween::DoFloat(0, 5, 0.0f, [&](float v) { value = v; }).SetDelay(0.5f);
    Step(0.25f);
    EXPECT_EQ(value, 0.0f);
    Step(0.25f);
    EXPECT_EQ(value, 5.0f);
}

TEST_F(TweenTest, PopWithDelayScalesFromZeroWithBackOut) {
    // The result pages' pop: scale 0, then to 1 over 0.3 s with BackOut after 0.4 s.
    scale = Vector3::Zero();
    bool done = false;
    Tween::DoVector3(GetScale(), SetScale(), Vector3::One(), 0.3f)
        .SetEasing(Ease::Type::BackOut)
        .SetDelay(0.4f)
        .OnComplete([&] { done = true; });
    Step(0.1f, 4);
    ExpectUniform(scale, 0.0f, "during the delay");
    Step(0.15f);
    ExpectUniform(scale, 1.375f, "half way: BackOut(0.5)");
    Step(0.15f);
    ExpectUniform(scale, 1.0f, "at the end");
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, PushScaleReachesItsPeakThenSettlesAtTheEnd) {
    // Tap-to-play: from 0 up to 1.2 over 0.35 s (CubicOut), then to 1 over 0.2 s (CubicIn).
    scale = Vector3::Zero();
    int completions = 0;
    Tween::DoPushScale(GetScale(), SetScale(), {1.2f, 1.2f, 1.2f}, Vector3::One(), 0.35f, 0.2f,
                       Ease::Type::CubicOut, Ease::Type::CubicIn)
        .OnComplete([&] { ++completions; });
    Step(0.175f);
    ExpectUniform(scale, 1.2f * 0.875f, "half the way up: CubicOut(0.5)");
    Step(0.175f);
    ExpectUniform(scale, 1.2f, "at the peak");
    Step(0.1f);
    ExpectUniform(scale, 1.2f + (1.0f - 1.2f) * 0.125f, "half the way down: CubicIn(0.5)");
    EXPECT_EQ(completions, 0);
    Step(0.1f);
    EXPECT_EQ(scale, Vector3::One()) << "ends exactly on the end scale";
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, PushScaleWithoutAnEndReturnsToWhereItStarted) {
    // The balance bump: to 1.1 and back over 0.2 s each, linear.
    scale = {0.8f, 0.8f, 0.8f};
    Tween::DoPushScale(GetScale(), SetScale(), {1.1f, 1.1f, 1.1f}, 0.2f, 0.2f);
    Step(0.1f);
    ExpectUniform(scale, 0.95f, "half the way up");
    Step(0.1f);
    ExpectUniform(scale, 1.1f, "peak");
    Step(0.2f);
    EXPECT_EQ(scale, Vector3(0.8f, 0.8f, 0.8f));
}

TEST_F(TweenTest, PushScaleWithAZeroLegJumps) {
    scale = Vector3::One();
    Tween::DoPushScale(GetScale(), SetScale(), {2, 2, 2}, Vector3::Zero(), 0.0f, 0.2f);
    Step(0.1f);
    ExpectUniform(scale, 1.0f, "half the way down from the peak reached at once");
    Step(0.1f);
    EXPECT_EQ(scale, Vector3::Zero());
}

TEST_F(TweenTest, PingPongScalePulsesInUnscaledTimeUntilKilled) {
    // The tap-to-play pulse: 1 -> 1.05 over 0.45 s (QuadIn), back over 0.45 s (QuadOut).
    int completions = 0;
    const TweenHandle pulse = Tween::DoPingPongScale(SetScale(), Vector3::One(), {1.05f, 1.05f, 1.05f}, 0.45f,
                                                     0.45f, Ease::Type::QuadIn, Ease::Type::QuadOut)
                                  .SetUnscaledTime()
                                  .OnComplete([&] { ++completions; });
    // The game is paused (scaled time 0): the pulse keeps its pace.
    auto step = [&](float dt) { manager.Update(0.0f, dt); };
    step(0.225f);
    ExpectUniform(scale, 1.0f + 0.05f * 0.25f, "half way up");
    step(0.225f);
    ExpectUniform(scale, 1.05f, "top of the swing");
    step(0.225f);
    ExpectUniform(scale, 1.05f - 0.05f * 0.75f, "half way down");
    step(0.225f);
    ExpectUniform(scale, 1.0f, "one full swing");
    for (int i = 0; i < 40; ++i) step(0.225f);  // ten more swings
    ExpectUniform(scale, 1.0f, "still in step after many swings");
    step(0.45f);
    ExpectUniform(scale, 1.05f, "top again");
    EXPECT_TRUE(pulse.IsActive());
    EXPECT_EQ(completions, 0) << "a pulse never completes";

    pulse.Kill();
    step(0.2f);
    ExpectUniform(scale, 1.05f, "a killed pulse leaves the scale alone");
    EXPECT_EQ(manager.ActiveCount(), 0u);
}

TEST_F(TweenTest, AlphaFadeKeepsTheColourAndStaysWithinRange) {
    Color tint{0.2f, 0.4f, 0.6f, 1.0f};
    Tween::DoAlpha([&] { return tint; }, [&](Color c) { tint = c; }, 0.3f, 0.25f);
    Step(0.125f);
    EXPECT_NEAR(tint.a, 0.65f, 1e-5);
    tint.r = 0.9f;  // another change to the colour meanwhile is kept
    Step(0.125f);
    EXPECT_EQ(tint, Color(0.9f, 0.4f, 0.6f, 0.3f));

    // An overshooting easing may not push opacity out of [0, 1].
    Color fading{1, 1, 1, 0.5f};
    float highest = 0;
    Tween::DoAlpha([&] { return fading; },
                   [&](Color c) {
                       fading = c;
                       highest = std::max(highest, c.a);
                   },
                   1.0f, 1.0f)
        .SetEasing(Ease::Type::BackOut);
    Step(0.1f, 10);
    EXPECT_EQ(highest, 1.0f);
    EXPECT_EQ(fading.a, 1.0f);
}

TEST_F(TweenTest, ColourTweenBlendsEveryChannel) {
    Color c{0, 0, 0, 0};
    Tween::DoColor([&] { return c; }, [&](Color v) { c = v; }, Color{1, 0.5f, 0.25f, 1}, 1.0f);
    Step(0.5f);
    EXPECT_NEAR(c.r, 0.5f, 1e-6);
    EXPECT_NEAR(c.g, 0.25f, 1e-6);
    EXPECT_NEAR(c.b, 0.125f, 1e-6);
    EXPECT_NEAR(c.a, 0.5f, 1e-6);
}

TEST_F(TweenTest, AnchoredSlideFollowsItsCurve) {
    // A menu button sliding in from x = -600 to 0 with its designer curve; y is left alone.
    Vector2 anchored{-600, 40};
    const TweenCurve curve = TweenCurve::SmoothThrough({{0, 0}, {0.5f, 0.8f}, {1, 1}});
    Tween::DoVector2([&] { return anchored; }, [&](Vector2 p) { anchored = p; }, Vector2{0, 40}, 0.4f)
        .SetCurveEasing(curve);
    Step(0.2f);
    EXPECT_NEAR(anchored.x, -600.0f * (1.0f - 0.8f), 1e-3);
    EXPECT_EQ(anchored.y, 40.0f);
    Step(0.1f);
    EXPECT_NEAR(anchored.x, -600.0f * (1.0f - curve.Evaluate(0.75f)), 1e-3);
    Step(0.1f);
    EXPECT_EQ(anchored, Vector2(0, 40));
}

TEST_F(TweenTest, CurveThatEndsOffTargetIsHonoured) {
    // A curve may end anywhere: the last value is curve(1), as designed.
    float v = 0;
    Tween::DoFloat(0, 10, 1.0f, [&](float x) { v = x; })
        .SetCurveEasing(TweenCurve({{0, 0}, {1, 0.5f}}, TweenCurve::Interpolation::Linear));
    Step(1.0f);
    EXPECT_FLOAT_EQ(v, 5.0f);
}

TEST_F(TweenTest, EmptyCurveIsRefusedAndTheEasingStays) {
    Engine::LogCapture log;
    float v = 0;
    const TweenHandle h = Tween::DoFloat(0, 1, 1.0f, [&](float x) { v = x; })
                              .SetEasing(Ease::Type::QuadIn)
                              .SetCurveEasing(TweenCurve{});
    EXPECT_TRUE(log.Contains("[Tween] A curve easing without keys was ignored."));
    ASSERT_NE(h.Get(), nullptr);
    EXPECT_FALSE(h.Get()->HasCurveEasing());
    Step(0.5f);
    EXPECT_FLOAT_EQ(v, 0.25f);
}

TEST_F(TweenTest, SettingAFormulaReplacesACurve) {
    float v = 0;
    Tween::DoFloat(0, 1, 1.0f, [&](float x) { v = x; })
        .SetCurveEasing(TweenCurve::EaseInOut01())
        .SetEasing(Ease::Type::Linear);
    Step(0.25f);
    EXPECT_FLOAT_EQ(v, 0.25f);
}

}  // namespace
}  // namespace Platform::TemplateCore
