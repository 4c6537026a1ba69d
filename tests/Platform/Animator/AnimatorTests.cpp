// The animator as the game's objects use it: a hull that idles and sinks, a swimmer whose
// "Idle" and "Drown" triggers move it between states, a coin replayed at a chosen time.
#include "Platform/Animator/Animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"

namespace Platform::Animator {
namespace {

using Engine::GameObject;
using Engine::LogCapture;
using Engine::World;

// One frame at 60 per second, so 60 frames make a second of unscaled time.
constexpr float kFrame = 1.0f / 60.0f;
// Room for float rounding, yet far below one frame's progress in these states: a 60th of a second
// in a 2 s loop is about 0.0083.
constexpr float kTolerance = 1e-4f;

// Checked at compile time, so StringToHash has to stay constexpr. Hashes are ints, and both of
// these values lie above the largest int, so they come out negative.
static_assert(Animator::StringToHash("") == static_cast<int>(2166136261u), "FNV-1a offset basis");
static_assert(Animator::StringToHash("a") == static_cast<int>(0xE40C292Cu), "FNV-1a of \"a\"");

// The hull: idles in a 2 s loop; sinks once (1.5 s) on "Sinking" from wherever it is.
AnimatorDefinition Hull() {
    // The first state is the default, and states loop unless the third argument is false.
    // "Sinking" names both a state and a trigger.
    AnimatorDefinition d;
    d.State("Idle", 2.0f).State("Sinking", 1.5f, false).AnyState("Sinking", "Sinking");
    return d;
}

// The swimmer: "Drown" only leaves Idle, "Idle" only leaves Drown, so either can be left pending.
AnimatorDefinition Swimmer() {
    AnimatorDefinition d;
    d.State("Idle", 1.0f).State("Drown", 2.0f, false).Transition("Idle", "Drown", "Drown").Transition("Drown", "Idle", "Idle");
    return d;
}

// Each test gets a fixture, and so a world, of its own. Time passes only through world.Frame,
// which keeps the results independent of the real clock.
class AnimatorTest : public ::testing::Test {
protected:
    // The object's name matters, as the animator's log messages quote it. The definition is taken
    // by value, so a test can go on using its own copy.
    Animator* Make(const std::string& name, AnimatorDefinition def) {
        GameObject* go = world.CreateObject(name);
        return go->AddComponent<Animator>(std::move(def));
    }
    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world.Frame(dt);
    }

    World world;
};

TEST_F(AnimatorTest, StartsInItsDefaultStateAtTimeZero) {
    // No frame has run yet: the animator is in its default state as soon as the component is
    // added.
    Animator* hull = Make("Hull", Hull());
    EXPECT_TRUE(hull->IsInState(Animator::StringToHash("Idle")));
    EXPECT_EQ(hull->CurrentStateName(), "Idle");
    EXPECT_EQ(hull->CurrentStateHash(), Animator::StringToHash("Idle"));
    EXPECT_FLOAT_EQ(hull->NormalizedTime(), 0.0f);

    AnimatorDefinition chosen = Hull();
    chosen.Default("Sinking");
    EXPECT_EQ(Make("Other", chosen)->CurrentStateName(), "Sinking");

    // The game's animator names must not collide.
    const std::vector<std::string> names = {"Idle", "Sinking", "Drown", "PickUp", "IdleAnimation", "LightHighlight"};
    // States and triggers can be addressed by hash alone, so two names with one hash could not be
    // told apart. Each pair is compared once.
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            EXPECT_NE(Animator::StringToHash(names[i]), Animator::StringToHash(names[j])) << names[i] << " " << names[j];
}

TEST_F(AnimatorTest, PlayJumpsToTheStateAtTheRequestedShareOfItsCycle) {
    struct Case {
        const char* state;
        float normalizedTime;
        float expected;
    };
    // A looping state keeps the fraction of its cycle, so 1.25 gives 0.25 and -0.25 gives 0.75. A
    // state that does not loop is clamped to 0 to 1, so 1.5 gives 1 and -1 gives 0. NaN counts as
    // 0.
    const Case cases[] = {
        {"Idle", 0.25f, 0.25f},  {"Idle", 1.25f, 0.25f},    {"Idle", -0.25f, 0.75f},
        {"Idle", 0.04f, 0.04f},  {"Sinking", 0.5f, 0.5f},   {"Sinking", 1.5f, 1.0f},
        {"Sinking", -1.0f, 0.0f}, {"Idle", std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    Animator* hull = Make("Hull", Hull());
    for (const Case& c : cases) {
        // One animator runs through all the rows, so each Play must fully replace the time left by
        // the row before. Layer -1 names no particular layer.
        hull->Play(c.state, -1, c.normalizedTime);
        EXPECT_EQ(hull->CurrentStateName(), c.state);
        EXPECT_NEAR(hull->NormalizedTime(), c.expected, kTolerance) << c.state << " at " << c.normalizedTime;
    }

    // By hash on an explicit layer, then one frame of time on a 2 s loop.
    hull->Play(Animator::StringToHash("Idle"), 0, 0.5f);
    world.Frame(0.1f);
    // 0.1 s is a twentieth of the 2 s loop, so the share goes from 0.5 to 0.55, which is 1.1 s
    // into the state.
    EXPECT_NEAR(hull->NormalizedTime(), 0.5f + 0.1f / 2.0f, kTolerance);
    EXPECT_NEAR(hull->StateSeconds(), 1.1f, kTolerance);
}

// A component that plays a state from its Update, as game code does mid-frame.
class PlayOnUpdate : public Engine::Component {
public:
    // The flag limits this to one Play. Without it, every frame would set the time back to 0.04
    // and the second check of the test below would fail.
    void Update() override {
        if (!done) GetComponent<Animator>()->Play("Idle", 0, 0.04f);
        done = true;
    }
    bool done = false;
};

TEST_F(AnimatorTest, AStatePlayedDuringAFrameIsDrawnAtTheRequestedTimeThatFrame) {
    Animator* coin = Make("Coin", Hull());
    // Ten frames bring the coin to about 0.083, so a reading of 0.04 can only come from the Play.
    Frames(10);
    coin->gameObject().AddComponent<PlayOnUpdate>();
    world.Frame(kFrame);
    EXPECT_NEAR(coin->NormalizedTime(), 0.04f, kTolerance) << "the renderer would skip the requested pose";
    world.Frame(kFrame);
    // Only the following frame adds time, a 60th of a second over 2 s, giving about 0.0483. The
    // tolerance is small enough to notice a frame added too early or too late.
    EXPECT_NEAR(coin->NormalizedTime(), 0.04f + kFrame / 2.0f, kTolerance);
}

TEST_F(AnimatorTest, TriggerTakesItsTransitionInTheNextStepAndIsConsumed) {
    Animator* hull = Make("Hull", Hull());
    Frames(30);
    const int sinking = Animator::StringToHash("Sinking");
    // Setting a trigger only marks it. The state changes in the animator's next step, which the
    // checks on either side of the frame pin down.
    hull->SetTrigger(sinking);
    EXPECT_TRUE(hull->IsTriggerSet(sinking));
    EXPECT_TRUE(hull->IsInState(Animator::StringToHash("Idle"))) << "a trigger only acts when the animator steps";

    world.Frame(kFrame);
    EXPECT_TRUE(hull->IsInState(sinking));
    EXPECT_FALSE(hull->IsTriggerSet(sinking));
    // The step that takes the transition adds none of its own time to the new state.
    EXPECT_FLOAT_EQ(hull->NormalizedTime(), 0.0f) << "the new state is drawn from its start";

    // A non-looping state runs out and holds its last pose.
    Frames(120);
    // 120 frames are 2 s, longer than the 1.5 s state. It names no next state, so its share stops
    // at 1.
    EXPECT_TRUE(hull->IsInState(sinking));
    EXPECT_FLOAT_EQ(hull->NormalizedTime(), 1.0f);

    // From any state back into the same one restarts it.
    hull->SetTrigger("Sinking");
    // The first frame takes the transition and puts the time at 0; the second adds a 60th of a
    // second over 1.5 s, about 0.011.
    Frames(2);
    EXPECT_NEAR(hull->NormalizedTime(), kFrame / 1.5f, kTolerance);
}

TEST_F(AnimatorTest, ATriggerWithNoTransitionFromTheCurrentStateWaitsUntilOneFits) {
    Animator* swimmer = Make("Swimmer", Swimmer());
    const int idle = Animator::StringToHash("Idle");
    const int drown = Animator::StringToHash("Drown");

    swimmer->SetTrigger("Idle");  // already idling: nothing leaves Idle on "Idle"
    Frames(5);
    EXPECT_TRUE(swimmer->IsInState(idle));
    EXPECT_TRUE(swimmer->IsTriggerSet(idle));

    // Both triggers are pending now, but only "Drown" leaves Idle. "Idle" stays set through that
    // step and brings the swimmer back in the next, so a step takes one transition here and not
    // both.
    swimmer->SetTrigger("Drown");
    world.Frame(kFrame);
    EXPECT_TRUE(swimmer->IsInState(drown));
    world.Frame(kFrame);
    EXPECT_TRUE(swimmer->IsInState(idle)) << "the pending trigger fires as soon as a transition fits";
    EXPECT_FALSE(swimmer->IsTriggerSet(idle));

    // ResetTrigger withdraws a pending trigger.
    swimmer->SetTrigger("Idle");
    swimmer->ResetTrigger("Idle");
    swimmer->SetTrigger("Drown");
    // The first frame enters Drown. The other two would give a surviving "Idle" trigger its chance
    // to fire.
    Frames(3);
    EXPECT_TRUE(swimmer->IsInState(drown));

    // An any-state transition that may not restart its own state also leaves the trigger pending.
    AnimatorDefinition noSelf;
    // The last argument forbids the transition from re-entering the state it leads to, and with a
    // single state that leaves it no use at all.
    noSelf.State("Idle", 1.0f).AnyState("Idle", "Idle", false);
    Animator* marker = Make("StartPoint", noSelf);
    Frames(3);
    const float before = marker->NormalizedTime();
    marker->SetTrigger("Idle");
    world.Frame(kFrame);
    EXPECT_TRUE(marker->IsTriggerSet(idle));
    // The state lasts 1 s, so one frame adds exactly kFrame to its share. A restart would show 0
    // instead.
    EXPECT_NEAR(marker->NormalizedTime(), before + kFrame, kTolerance) << "the state must not restart";
}

TEST_F(AnimatorTest, RebindReturnsToTheDefaultStateWithTriggersClearedAndKeepsSpeed) {
    Animator* swimmer = Make("Swimmer", Swimmer());
    swimmer->SetSpeed(2.0f);
    swimmer->Play("Drown", 0, 0.6f);
    swimmer->SetTrigger("Drown");  // pending: nothing leaves Drown on it
    // Rebind acts at once: the state, time and trigger checks below run before any frame.
    swimmer->Rebind();
    EXPECT_EQ(swimmer->CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(swimmer->NormalizedTime(), 0.0f);
    EXPECT_FALSE(swimmer->IsTriggerSet(Animator::StringToHash("Drown")));
    // The cleared trigger is one that Idle would answer to, so if it had survived, the first of
    // these frames would start Drown.
    Frames(3);
    EXPECT_EQ(swimmer->CurrentStateName(), "Idle") << "a trigger raised before Rebind must not fire after it";
    EXPECT_FLOAT_EQ(swimmer->Speed(), 2.0f);
}

TEST_F(AnimatorTest, UnknownNamesAreLoggedAndChangeNothing) {
    Animator* coin = Make("Coin", Hull());
    // A time other than the start makes an unwanted restart or jump visible at the end. The
    // capture begins afterwards and holds only what the refused calls log.
    coin->Play("Idle", 0, 0.3f);
    LogCapture log;

    coin->Play("PickUp");
    coin->Play(Animator::StringToHash("Spin"), 0);
    // The state exists but the layer does not. The whole call is refused, so the 0.9 must not
    // reach layer 0.
    coin->Play("Idle", 3, 0.9f);
    coin->Play("Sinking", -2);
    coin->SetTrigger("PickUp");
    coin->SetTrigger(Animator::StringToHash("Idle"));  // a state, but no transition uses it as a trigger

    EXPECT_TRUE(log.Contains("[Animator] Play: no state \"PickUp\" of \"Coin\"."));
    EXPECT_TRUE(log.Contains("[Animator] Play: no state with hash " + std::to_string(Animator::StringToHash("Spin")) +
                             " on layer 0 of \"Coin\"."));
    EXPECT_TRUE(log.Contains("[Animator] Play: no layer 3 on \"Coin\" for state \"Idle\"."));
    EXPECT_TRUE(log.Contains("[Animator] Play: no layer -2 on \"Coin\" for state \"Sinking\"."));
    EXPECT_TRUE(log.Contains("[Animator] SetTrigger: no transition of \"Coin\" uses trigger \"PickUp\"."));
    EXPECT_TRUE(log.Contains("[Animator] SetTrigger: no transition of \"Coin\" uses trigger \"Idle\"."));
    // One entry for each of the six refused calls, and nothing besides.
    EXPECT_EQ(log.Entries().size(), 6u);

    EXPECT_EQ(coin->CurrentStateName(), "Idle");
    EXPECT_NEAR(coin->NormalizedTime(), 0.3f, kTolerance);
    EXPECT_FALSE(coin->IsTriggerSet(Animator::StringToHash("PickUp")));
}

TEST_F(AnimatorTest, TimeFollowsScaledFrameTimeAndSpeed) {
    struct Case {
        float speed;
        float timeScale;
        int frames;
        float expected;  // normalised time of a 2 s loop
    };
    // The expected share is frames / 60 * speed * time scale / 2, wrapped into one cycle. 150
    // frames give 2.5 s and 1.25 cycles, so 0.25; 30 frames backwards give -0.25, so 0.75.
    const Case cases[] = {
        {1.0f, 1.0f, 60, 0.5f},   // one second
        {2.0f, 1.0f, 30, 0.5f},   // twice as fast
        {1.0f, 0.5f, 60, 0.25f},  // slow motion
        {1.0f, 0.0f, 60, 0.0f},   // paused game
        {1.0f, 1.0f, 150, 0.25f}, // 2.5 s wraps around
        {-1.0f, 1.0f, 30, 0.75f}, // backwards wraps the other way
    };
    for (const Case& c : cases) {
        // A world for each row, so a changed time scale does not reach the next row or the
        // fixture's world.
        World w;
        Animator* hull = w.CreateObject("Hull")->AddComponent<Animator>(Hull());
        hull->SetSpeed(c.speed);
        w.SetTimeScale(c.timeScale);
        for (int i = 0; i < c.frames; ++i) w.Frame(kFrame);
        // Wider than kTolerance, because rounding adds up over as many as 150 steps.
        EXPECT_NEAR(hull->NormalizedTime(), c.expected, 1e-3f)
            << "speed " << c.speed << ", time scale " << c.timeScale << ", " << c.frames << " frames";
    }

    // A disabled animator holds its pose.
    Animator* hull = Make("Hull", Hull());
    Frames(15);
    hull->SetEnabled(false);
    Frames(30);
    // Only the 15 frames before disabling count: 0.25 s of a 2 s loop, or 0.125.
    EXPECT_NEAR(hull->NormalizedTime(), 15 * kFrame / 2.0f, 1e-3f);
}

TEST_F(AnimatorTest, ANonLoopingStateMovesOnToItsNextStateWithTheRestOfTheStep) {
    AnimatorDefinition d;
    // The fourth argument names the state that follows when this one runs out, with no trigger
    // needed.
    d.State("Idle", 1.0f).State("PickUp", 0.5f, false, "Gone").State("Gone", 1.0f, false).AnyState("PickUp", "PickUp");
    Animator* coin = Make("Coin", d);
    coin->Play("PickUp", 0, 0.8f);  // 0.1 s left
    // At 0.8 of 0.5 s, 0.1 s remains. The step of 0.25 s uses that up and spends the other 0.15 s
    // in "Gone", so no time is lost at the change.
    world.Frame(0.25f);
    EXPECT_EQ(coin->CurrentStateName(), "Gone");
    EXPECT_NEAR(coin->StateSeconds(), 0.15f, kTolerance);
}

TEST_F(AnimatorTest, ReactivatedObjectStartsAfreshUnlessToldToKeepItsState) {
    Animator* swimmer = Make("Swimmer", Swimmer());
    swimmer->Play("Drown", 0, 0.5f);
    // No frame runs between switching off and on, so the reset comes from the activation itself
    // and not from a step.
    swimmer->gameObject().SetActive(false);
    swimmer->gameObject().SetActive(true);
    EXPECT_EQ(swimmer->CurrentStateName(), "Idle") << "a pooled swimmer must not come back drowning";
    EXPECT_FLOAT_EQ(swimmer->NormalizedTime(), 0.0f);

    // The same steps as above, with only this setting changed, so it alone accounts for the
    // different result.
    swimmer->SetKeepStateOnDisable(true);
    swimmer->Play("Drown", 0, 0.5f);
    swimmer->gameObject().SetActive(false);
    swimmer->gameObject().SetActive(true);
    EXPECT_EQ(swimmer->CurrentStateName(), "Drown");
    EXPECT_NEAR(swimmer->NormalizedTime(), 0.5f, kTolerance);
}

TEST_F(AnimatorTest, LayersPlayOnTheirOwnAndShareTriggers) {
    AnimatorDefinition d;
    d.State("Idle", 1.0f).State("Sinking", 1.0f, false).AnyState("Sinking", "Sinking");
    // The calls chained after Layer describe the new layer, while those before it belong to the
    // base layer. Both layers listen to the same trigger.
    d.Layer("Lights").State("Off", 1.0f).State("LightHighlight", 0.5f).AnyState("Sinking", "Off");
    Animator* boat = Make("Boat", d);
    ASSERT_EQ(boat->LayerCount(), 2);
    EXPECT_EQ(boat->CurrentStateName(1), "Off");

    boat->Play("LightHighlight");  // any layer: only the second has it
    EXPECT_EQ(boat->CurrentStateName(0), "Idle");
    EXPECT_EQ(boat->CurrentStateName(1), "LightHighlight");

    boat->SetTrigger("Sinking");
    // The trigger may be cleared only after every layer has had its turn. If the first layer used
    // it up, the second would stay in "LightHighlight".
    world.Frame(kFrame);
    EXPECT_EQ(boat->CurrentStateName(0), "Sinking");
    EXPECT_EQ(boat->CurrentStateName(1), "Off") << "each layer takes the trigger in the same step";
    EXPECT_EQ(boat->CurrentStateName(5), "") << "an unknown layer reads as empty";
}

TEST_F(AnimatorTest, ADefinitionWithMistakesIsLoggedAndKeepsWhatIsSound) {
    AnimatorDefinition d;
    // Building the definition reports nothing. The mistakes are logged when an animator receives
    // it, which is why the capture can start after this.
    d.State("Idle", 1.0f)
        .State("Idle", 3.0f)
        .State("Drown", 0.0f, false)
        .Transition("Idle", "Drown", "Drwn")
        .Transition("Idle", "Drown", "Drown")
        .Default("Swim");
    LogCapture log;
    Animator* swimmer = Make("Swimmer", d);
    EXPECT_TRUE(log.Contains("[Animator] State \"Idle\" is defined twice on layer \"Base Layer\"; the second was dropped."));
    EXPECT_TRUE(log.Contains("[Animator] State \"Drown\" has no valid length; it lasts 1 s."));
    EXPECT_TRUE(log.Contains("[Animator] Transition \"Idle\" -> \"Drwn\" on trigger \"Drown\" on layer \"Base Layer\" "
                             "refers to something unknown and was dropped."));
    EXPECT_TRUE(log.Contains("[Animator] Default state \"Swim\" of layer \"Base Layer\" is unknown; the first state is the default."));

    EXPECT_EQ(swimmer->CurrentStateName(), "Idle");
    // A length of 1 shows that the first "Idle" was kept and the second, with 3 s, was dropped.
    EXPECT_FLOAT_EQ(swimmer->CurrentStateLength(), 1.0f);
    // The sound transition with the same trigger still works, although the misspelt one before it
    // was dropped.
    swimmer->SetTrigger("Drown");
    world.Frame(kFrame);
    EXPECT_EQ(swimmer->CurrentStateName(), "Drown");
    EXPECT_FLOAT_EQ(swimmer->CurrentStateLength(), 1.0f);
}

TEST_F(AnimatorTest, AnAnimatorWithoutADefinitionReadsAsEmpty) {
    // No definition means no layers. Stepping and reading such an animator must still work, and
    // give zero and empty values.
    Animator* bare = world.CreateObject("Bare")->AddComponent<Animator>();
    Frames(2);
    EXPECT_EQ(bare->LayerCount(), 0);
    EXPECT_EQ(bare->CurrentStateHash(), 0);
    EXPECT_EQ(bare->CurrentStateName(), "");
    EXPECT_FLOAT_EQ(bare->NormalizedTime(), 0.0f);
    LogCapture log;
    bare->Play("Idle");
    // Play is refused with a single message and does not fail on the absent layers.
    EXPECT_EQ(log.Entries().size(), 1u);

    // A definition may be given later and takes effect at once, in its default state and without a
    // frame.
    bare->SetDefinition(Hull());
    EXPECT_EQ(bare->CurrentStateName(), "Idle");
}

}  // namespace
}  // namespace Platform::Animator
