// Timing and safety of the tween runner: when delayed calls fire, what handles report, and
// what callbacks may do to the tween list while it is being stepped.
#include "Platform/TemplateCore/TweenManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Engine/Log.h"
#include "Platform/Engine/Object.h"
#include "Platform/TemplateCore/Tween.h"
#include "Platform/TemplateCore/TweenCase.h"

namespace Platform::TemplateCore {
namespace {

using Engine::LogCapture;

class TweenManagerTest : public ::testing::Test {
protected:
    // Steps `frames` frames of `dt` real seconds at time scale `timeScale`.
    void Step(float dt, int frames = 1, float timeScale = 1.0f) {
        for (int i = 0; i < frames; ++i) manager.Update(dt * timeScale, dt);
    }

    TweenManager manager;  // the current manager while the test runs
};

struct FireCase {
    float seconds;
    float frameSeconds;
    int expectedFrame;  // the frame (1-based) whose step fires the call
};

TEST_F(TweenManagerTest, DelayedCallFiresOnTheFrameThatReachesItsTimeNeverEarlier) {
    const FireCase cases[] = {
        {0.5f, 0.1f, 5},          // 5 x 0.1 s is not exactly 0.5 in floats
        {0.5f, 1.0f / 60, 30},    // the level result after 0.5 s at 60 frames a second
        {1.1f, 0.02f, 55},        // the coin hiding after 1.1 s
        {0.05f, 0.25f, 1},        // shorter than one frame: the next frame
        {0.0f, 0.1f, 1},          // no wait: still on the next step, not inside the call
        {0.3f, 0.25f, 2},
    };
    for (const FireCase& c : cases) {
        int firedAt = 0;
        int frame = 0;
        const TweenHandle h = Tween::DelayedCall(c.seconds, [&] { firedAt = frame; });
        EXPECT_EQ(firedAt, 0) << "a delayed call must not run inside DelayedCall";
        while (frame < c.expectedFrame + 3) {
            ++frame;
            Step(c.frameSeconds);
        }
        EXPECT_EQ(firedAt, c.expectedFrame) << c.seconds << " s at " << c.frameSeconds << " s per frame";
        EXPECT_FALSE(h.IsActive());
    }
}

TEST_F(TweenManagerTest, ScaledCallsFollowTheTimeScaleAndUnscaledOnesDoNot) {
    int scaledFired = 0, unscaledFired = 0;
    Tween::DelayedCall(1.0f, [&] { ++scaledFired; });
    Tween::DelayedCall(1.0f, [&] { ++unscaledFired; }, /*unscaledTime=*/true);

    // Half speed: after 1 s of real time only the unscaled call is due.
    Step(0.25f, 4, 0.5f);
    EXPECT_EQ(scaledFired, 0);
    EXPECT_EQ(unscaledFired, 1);
    Step(0.25f, 3, 0.5f);
    EXPECT_EQ(scaledFired, 0);
    Step(0.25f, 1, 0.5f);
    EXPECT_EQ(scaledFired, 1);

    // Paused game (time scale 0): scaled calls wait for ever, unscaled ones still run.
    int pausedScaled = 0, pausedUnscaled = 0;
    Tween::DelayedCall(0.1f, [&] { ++pausedScaled; });
    Tween::DelayedCall(0.1f, [&] { ++pausedUnscaled; }).SetUnscaledTime();
    Step(0.1f, 10, 0.0f);
    EXPECT_EQ(pausedScaled, 0);
    EXPECT_EQ(pausedUnscaled, 1);
    EXPECT_EQ(scaledFired, 1);
    EXPECT_EQ(unscaledFired, 1);
}

TEST_F(TweenManagerTest, HandleReportsActiveUntilTheCallAndInactiveFromInsideIt) {
    bool activeInsideCallback = true;
    TweenHandle h;
    h = Tween::DelayedCall(0.2f, [&] { activeInsideCallback = h.IsActive(); });
    EXPECT_TRUE(h.IsActive()) << "active before its first step";
    Step(0.1f);
    EXPECT_TRUE(h.IsActive()) << "active while waiting";
    Step(0.1f);
    EXPECT_FALSE(activeInsideCallback) << "a finished call reads as inactive in its own callback";
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_EQ(manager.ActiveCount(), 0u);

    EXPECT_FALSE(TweenHandle{}.IsActive()) << "a none handle is never active";
    TweenHandle{}.Kill();
}

TEST_F(TweenManagerTest, KillPreventsTheCallAndKillingTwiceOrAfterCompletionIsHarmless) {
    int fired = 0;
    const TweenHandle killed = Tween::DelayedCall(0.5f, [&] { ++fired; });
    Step(0.3f);
    killed.Kill();
    EXPECT_FALSE(killed.IsActive());
    killed.Kill();
    Step(0.3f, 5);
    EXPECT_EQ(fired, 0);

    const TweenHandle completed = Tween::DelayedCall(0.1f, [&] { ++fired; });
    Step(0.1f);
    EXPECT_EQ(fired, 1);
    completed.Kill();
    completed.Kill();
    Step(0.1f, 3);
    EXPECT_EQ(fired, 1) << "the call runs exactly once";
}

TEST_F(TweenManagerTest, StaleHandleNeverReachesTheTweenThatReusesItsSlot) {
    const TweenHandle old = Tween::DelayedCall(0.1f, [] {});
    Step(0.1f);  // completes and frees the slot
    int fired = 0;
    const TweenHandle fresh = Tween::DelayedCall(0.2f, [&] { ++fired; });
    ASSERT_FALSE(old.IsActive());
    EXPECT_FALSE(old == fresh);

    old.Kill();
    old.OnComplete([&] { fired += 100; });
    old.SetDelay(10.0f);
    Step(0.1f, 2);
    EXPECT_EQ(fired, 1) << "calls on the old handle must not touch the new tween";
}

TEST_F(TweenManagerTest, CompletionCallbackRunsOnceAndMayStartTheNextTween) {
    std::vector<std::string> order;
    Tween::DelayedCall(0.1f, [&] { order.push_back("first"); })
        .OnComplete([&] {
            order.push_back("first done");
            // Started from inside Update: it begins with the next frame, not this one.
            Tween::DelayedCall(0.1f, [&] { order.push_back("second"); });
        });
    Step(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "first done"}));
    EXPECT_EQ(manager.ActiveCount(), 1u);
    Step(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "first done", "second"}));
    Step(0.1f, 5);
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(TweenManagerTest, CallbackMayKillTweensLaterOrEarlierInTheSameFrame) {
    int earlier = 0, later = 0;
    TweenHandle laterHandle;
    const TweenHandle earlierHandle = Tween::DelayedCall(1.0f, [&] { ++earlier; });
    Tween::DelayedCall(0.1f, [&] {
        laterHandle.Kill();    // due in this very frame, must not run
        earlierHandle.Kill();  // already stepped this frame
    });
    laterHandle = Tween::DelayedCall(0.1f, [&] { ++later; });
    Step(0.1f);
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(laterHandle.IsActive());
    Step(1.0f);
    EXPECT_EQ(earlier, 0);
    EXPECT_EQ(manager.ActiveCount(), 0u);
}

TEST_F(TweenManagerTest, TweenMayKillItselfFromItsOwnStep) {
    int steps = 0, completions = 0;
    TweenHandle h;
    h = Tween::DoFloat(0, 1, 1.0f, [&](float) {
            if (++steps == 2) h.Kill();
        }).OnComplete([&] { ++completions; });
    Step(0.25f, 8);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(completions, 0);

    // Killed while applying its last value: still no completion.
    TweenHandle last;
    last = Tween::DoFloat(0, 1, 0.5f, [&](float v) {
                if (v == 1.0f) last.Kill();
            }).OnComplete([&] { ++completions; });
    Step(0.25f, 4);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenManagerTest, KillAllInsideACallbackSparesTweensStartedAfterIt) {
    int survivors = 0, victims = 0;
    Tween::DelayedCall(0.5f, [&] { ++victims; });
    Tween::DelayedCall(0.1f, [&] {
        Tween::KillAll();  // a scene change from inside a callback
        Tween::DelayedCall(0.1f, [&] { ++survivors; });
    });
    Tween::DelayedCall(0.1f, [&] { ++victims; });
    Step(0.1f);
    EXPECT_EQ(manager.ActiveCount(), 1u);
    Step(0.5f, 2);
    EXPECT_EQ(victims, 0);
    EXPECT_EQ(survivors, 1);
}

// Releases what a callback captured; its destructor starts a tween, as a page's cleanup might.
struct RestartsOnRelease {
    explicit RestartsOnRelease(int* counter) : fired(counter) {}  // clang 14 has no paren-init of aggregates
    int* fired;
    ~RestartsOnRelease() {
        if (fired) Tween::DelayedCall(0.1f, [f = fired] { ++*f; });
    }
};

TEST_F(TweenManagerTest, CapturesReleasedAfterCompletionMayStartTweens) {
    int fired = 0;
    for (int i = 0; i < 8; ++i) {
        auto capture = std::make_shared<RestartsOnRelease>(&fired);
        // The setter lives as long as its tween, so it is released after the loop.
        Tween::DoFloat(0, 1, 0.1f, [capture](float) {});
    }
    Step(0.1f);  // the eight finish; releasing them starts eight more
    EXPECT_EQ(manager.ActiveCount(), 8u);
    Step(0.1f);
    EXPECT_EQ(fired, 8);
}

TEST_F(TweenManagerTest, KillAllOutsideUpdateStopsEverything) {
    int fired = 0;
    const TweenHandle a = Tween::DelayedCall(0.1f, [&] { ++fired; });
    const TweenHandle b = Tween::DoFloat(0, 1, 1.0f, [&](float) { ++fired; });
    Tween::KillAll();
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    EXPECT_EQ(manager.ActiveCount(), 0u);
    Step(0.5f, 4);
    EXPECT_EQ(fired, 0);
}

class FakeOwner : public Engine::Object {
public:
    void Destroy() { MarkDestroyed(); }
};

TEST_F(TweenManagerTest, TweenOfADestroyedOwnerDiesQuietly) {
    bool alive = true;
    int steps = 0, completions = 0;
    const TweenHandle byPredicate = Tween::DoFloat(0, 1, 1.0f, [&](float) { ++steps; })
                                        .SetOwnerAlive([&] { return alive; })
                                        .OnComplete([&] { ++completions; });
    FakeOwner owner;
    int ownedCalls = 0;
    const TweenHandle byObject = Tween::DelayedCall(0.5f, [&] { ++ownedCalls; }).SetOwner(owner);

    Step(0.25f);
    EXPECT_EQ(steps, 1);
    alive = false;
    owner.Destroy();
    Step(0.25f, 8);
    EXPECT_EQ(steps, 1) << "no value is applied to a destroyed target";
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(ownedCalls, 0);
    EXPECT_FALSE(byPredicate.IsActive());
    EXPECT_FALSE(byObject.IsActive());
    EXPECT_EQ(manager.ActiveCount(), 0u);
}

TEST_F(TweenManagerTest, OwnerObjectDeletedOutrightAlsoStopsItsTween) {
    int calls = 0;
    auto owner = std::make_unique<FakeOwner>();
    Tween::DelayedCall(0.2f, [&] { ++calls; }).SetOwner(*owner);
    owner.reset();
    Step(0.1f, 4);
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenManagerTest, ThrowingCallbackIsLoggedAndTheOtherTweensGoOn) {
    LogCapture log;
    int others = 0;
    const TweenHandle bad = Tween::DoFloat(0, 1, 1.0f, [](float) { throw std::runtime_error("broken label"); });
    Tween::DelayedCall(0.1f, [&] { ++others; });
    Step(0.1f);
    EXPECT_EQ(others, 1);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_TRUE(log.Contains("[Tween] A tween callback failed and the tween was stopped: broken label"));
    Step(0.1f, 3);
    EXPECT_EQ(log.CountContaining("[Tween] A tween callback failed"), 1);
}

TEST_F(TweenManagerTest, NegativeOrNonFiniteFrameTimesDoNotMoveTweens) {
    int fired = 0;
    Tween::DelayedCall(0.2f, [&] { ++fired; });
    manager.Update(-1.0f, -1.0f);
    manager.Update(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN());
    manager.Update(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(fired, 0);
    Step(0.2f);
    EXPECT_EQ(fired, 1);
}

TEST_F(TweenManagerTest, UpdateFromInsideACallbackIsRefused) {
    LogCapture log;
    int fired = 0;
    Tween::DelayedCall(0.1f, [&] { manager.Update(10.0f, 10.0f); });
    Tween::DelayedCall(0.5f, [&] { ++fired; });
    Step(0.1f);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(log.Contains("[Tween] Update called from inside a tween callback was ignored."));
}

TEST_F(TweenManagerTest, HandlesOutliveTheirManager) {
    TweenHandle h;
    int fired = 0;
    {
        TweenManager inner;  // becomes current while it lives
        h = Tween::DelayedCall(0.1f, [&] { ++fired; });
        EXPECT_TRUE(h.IsActive());
        EXPECT_EQ(manager.ActiveCount(), 0u) << "the newest manager is the current one";
    }
    EXPECT_FALSE(h.IsActive());
    h.Kill();
    h.SetEasing(Ease::Type::BackOut);
    EXPECT_EQ(&TweenManager::Current(), &manager) << "the previous manager is current again";
    Step(0.5f);
    EXPECT_EQ(fired, 0);
}

TEST_F(TweenManagerTest, AnEmptyTweenIsRefused) {
    LogCapture log;
    const TweenHandle h = manager.Add(nullptr);
    EXPECT_FALSE(h.IsActive());
    EXPECT_TRUE(log.Contains("[Tween] An empty tween was not started."));
}

}  // namespace
}  // namespace Platform::TemplateCore
