// Timed routines on the game clock.
#include <gtest/gtest.h>

#include "Platform/Engine/Log.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/World.h"

namespace Platform::Engine {
namespace {

// A component whose routines append to steps each time they get further, so a test can tell from
// the list how far one has run. StartCoroutine runs the body up to its first suspension, and
// World::Frame resumes it from there when its wait is over. A routine ends by returning, by
// throwing, or from outside when it is stopped or its object is deactivated or destroyed. The
// handle then reports it as not running.
class Runner : public Component {
public:
    std::vector<std::string> steps;

    Routine Waits() {
        steps.push_back("begin");
        co_await Wait{0.5f};
        steps.push_back("after wait");
        co_await NextFrame{};
        steps.push_back("next frame");
        // Reached after NextFrame, this wait ends within the same frame, so one Frame call adds
        // the last two steps.
        co_await EndOfFrame{};
        steps.push_back("end of frame");
    }
    Routine Inner() {
        steps.push_back("inner");
        co_await NextFrame{};
        steps.push_back("inner done");
    }
    Routine Outer() {
        // Inner starts at once as part of this await, and Outer goes on in the same frame in which
        // Inner finishes.
        co_await Inner();
        steps.push_back("outer done");
    }
    // It never returns, so it serves the tests that end a routine from outside.
    Routine Forever() {
        for (;;) {
            steps.push_back("tick");
            co_await NextFrame{};
        }
    }
    Routine Throws() {
        // Suspending first moves the throw out of StartCoroutine and into a frame.
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
};

TEST(RoutineTest, RunsAtOnceThenResumesOnTheGameClock) {
    World world;
    auto* r = GameObject::Create("R")->AddComponent<Runner>();
    RoutineHandle h = r->StartCoroutine(r->Waits());
    EXPECT_EQ(r->steps, std::vector<std::string>{"begin"});
    EXPECT_TRUE(h.IsRunning());
    // 29 frames of 1/60 s make about 0.483 s, short of the 0.5 s wait; the 30th reaches it.
    for (int i = 0; i < 29; ++i) world.Frame(1.0f / 60.0f);
    EXPECT_EQ(r->steps.size(), 1u);
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(r->steps.back(), "after wait");
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(r->steps, (std::vector<std::string>{"begin", "after wait", "next frame", "end of frame"}));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(world.Routines().AliveCount(), 0u);
}

TEST(RoutineTest, ScaledWaitsPauseWithTimeScaleZero) {
    World world;
    auto* r = GameObject::Create("R")->AddComponent<Runner>();
    r->StartCoroutine(r->Waits());
    world.SetTimeScale(0);
    // These are two seconds of real frames, four times the wait, but scaled time stands still.
    for (int i = 0; i < 120; ++i) world.Frame(1.0f / 60.0f);
    EXPECT_EQ(r->steps.size(), 1u);
}

TEST(RoutineTest, NestedRoutinesFinishBeforeTheirCaller) {
    World world;
    auto* r = GameObject::Create("R")->AddComponent<Runner>();
    r->StartCoroutine(r->Outer());
    EXPECT_EQ(r->steps, std::vector<std::string>{"inner"});
    world.Frame(0.01f);
    EXPECT_EQ(r->steps, (std::vector<std::string>{"inner", "inner done", "outer done"}));
}

TEST(RoutineTest, StoppedByHandleByDeactivationAndByDestruction) {
    World world;
    GameObject* go = GameObject::Create("R");
    auto* r = go->AddComponent<Runner>();
    RoutineHandle h = r->StartCoroutine(r->Forever());
    world.Frame(0.01f);
    r->StopCoroutine(h);
    EXPECT_FALSE(h.IsRunning());
    world.Frame(0.01f);
    // One tick came from the start and one from the first frame; the frame after the stop added
    // none.
    EXPECT_EQ(r->steps.size(), 2u);

    h = r->StartCoroutine(r->Forever());
    go->SetActive(false);
    EXPECT_FALSE(h.IsRunning());

    // The object must be active again before the next start, as a routine cannot start on an
    // inactive one.
    go->SetActive(true);
    h = r->StartCoroutine(r->Forever());
    GameObject::Destroy(go);
    // The handle outlives the object and can still be asked after the destruction.
    EXPECT_FALSE(h.IsRunning());
    world.Frame(0.01f);
    EXPECT_EQ(world.Routines().AliveCount(), 0u);
}

TEST(RoutineTest, AnErrorInsideARoutineIsLoggedAndEndsIt) {
    World world;
    LogCapture log;
    auto* r = GameObject::Create("R")->AddComponent<Runner>();
    RoutineHandle h = r->StartCoroutine(r->Throws());
    // The exception must stay inside Frame, otherwise it would end the test here.
    world.Frame(0.01f);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(log.Contains("Routine stopped by an error: boom"));
}

TEST(RoutineTest, CannotStartOnAnInactiveObject) {
    World world;
    LogCapture log;
    GameObject* go = GameObject::Create("Sleeping");
    auto* r = go->AddComponent<Runner>();
    go->SetActive(false);
    EXPECT_FALSE(r->StartCoroutine(r->Forever()).IsRunning());
    // Calling Forever() only creates the routine; the empty list shows that its body never began,
    // not even up to the first tick.
    EXPECT_TRUE(r->steps.empty());
    EXPECT_TRUE(log.ContainsFragment("is inactive"));
}

}  // namespace
}  // namespace Platform::Engine
