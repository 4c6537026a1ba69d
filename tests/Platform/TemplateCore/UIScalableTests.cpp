// The scale pop animation and the engine-object tweens under it: the timings a label's pop in
// and out must keep, and tweens that never touch a destroyed target.
#include <gtest/gtest.h>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Engine/World.h"
#include "Platform/TemplateCore/TweenExtensions.h"
#include "Platform/TemplateCore/TweenManager.h"
#include "Platform/TemplateCore/UIScalableObject.h"
#include "Platform/UI/RectTransform.h"

namespace Platform::TemplateCore {
namespace {

// At 0.01 s a frame, the 0.32 s and 0.18 s legs are whole counts of 32 and 18 frames, so a check
// can fall right on the peak.
constexpr float kFrame = 1.0f / 100.0f;

// The tween manager is registered as a system of the world, so world.Frame is what moves the
// tweens. It is declared before the world and therefore outlives it, as the world was given its
// address.
struct ScalableScene {
    TweenManager tweens;
    Engine::World world;
    UI::RectTransform* rect = nullptr;
    UIScalableObject pop;
    ScalableScene() {
        world.AddSystem(&tweens);
        rect = world.CreateObject("Label")->AddComponent<UI::RectTransform>();
        pop.rect = rect;
    }
    float Scale() const { return rect->transform().LocalScale().x; }
    // Steps `seconds` and returns the largest scale seen on the way.
    float Run(float seconds) {
        float peak = Scale();
        // Adding 0.5 rounds to the nearest frame. Without it, a quotient just under 32 would be
        // cut to 31 and the run would stop short of the peak.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) {
            world.Frame(kFrame);
            peak = std::max(peak, Scale());
        }
        return peak;
    }
};

TEST(UIScalable, ShowOvershootsForTwoThirdsThenSettlesAndHideMirrorsIt) {
    ScalableScene s;
    int done = 0;
    // The 0.5 s covers both legs: 0.32 s up to 1.05 and 0.18 s back to 1. The scale is already 0
    // when Show returns, before a frame has run.
    s.pop.Show(1.05f, 0.5f, 0.0f, false, [&] { ++done; });
    EXPECT_EQ(s.Scale(), 0.0f);
    s.Run(0.32f);
    EXPECT_NEAR(s.Scale(), 1.05f, 1e-4f) << "up for 0.32 s";
    EXPECT_EQ(done, 0);
    s.Run(0.18f);
    EXPECT_NEAR(s.Scale(), 1.0f, 1e-5f) << "down for 0.18 s";
    EXPECT_EQ(done, 1);

    // The legs swap lengths: 0.18 s from 1 up to 1.05, then 0.32 s down to 0. The counter is
    // shared with the show, so it ends at 2.
    s.pop.Hide(1.05f, 0.5f, 0.0f, false, [&] { ++done; });
    s.Run(0.18f);
    EXPECT_NEAR(s.Scale(), 1.05f, 1e-4f);
    s.Run(0.32f);
    EXPECT_EQ(s.Scale(), 0.0f);
    EXPECT_EQ(done, 2);
}

TEST(UIScalable, ImmediateJumpsAndANewRequestStopsTheRunningOne) {
    ScalableScene s;
    int shown = 0, hidden = 0;
    s.pop.Show(1.05f, 0.5f, 0.0f, false, [&] { ++shown; });
    s.Run(0.1f);
    // The show is still on its way up at 0.1 s. If it were not stopped here, the following second
    // of frames would raise the scale again and call its callback.
    s.pop.Hide(1.05f, 0.5f, 0.0f, true, [&] { ++hidden; });
    EXPECT_EQ(s.Scale(), 0.0f);
    EXPECT_EQ(hidden, 1) << "an immediate hide calls back at once";
    s.Run(1.0f);
    EXPECT_EQ(s.Scale(), 0.0f) << "the stopped show never comes back";
    EXPECT_EQ(shown, 0) << "nor calls back";
    s.pop.Show(1.05f, 0.5f, 0.2f, false);
    s.Run(0.15f);
    EXPECT_EQ(s.Scale(), 0.0f) << "waits out its delay";
}

TEST(UIScalable, TweensOfADestroyedTargetDieQuietly) {
    ScalableScene s;
    bool called = false;
    TweenExtensions::DoScale(s.rect->transform(), 2.0f, 0.5f).OnComplete([&] { called = true; });
    s.Run(0.1f);
    Engine::GameObject::Destroy(&s.rect->gameObject());
    s.rect = nullptr;  // gone: step the world without reading it
    // One second of frames is well past the 0.4 s the tween had left, so a surviving tween would
    // have completed by now.
    for (int i = 0; i < 100; ++i) s.world.Frame(kFrame);
    EXPECT_FALSE(called);
    EXPECT_EQ(s.tweens.ActiveCount(), 0u);
}

}  // namespace
}  // namespace Platform::TemplateCore
