// Swimmers and their waiting timers: the countdown over the swimmer's share of the level's
// waiting time, saving, drowning, and the reset of a run.
#include <gtest/gtest.h>

#include "Game/Scripts/CharacterBehaviour.h"
#include "Support/GameTestWorld.h"
#include "Platform/Animator/Animator.h"
#include "Platform/UI/Canvas.h"
#include "Game/Scripts/WaitingTimerBehaviour.h"

namespace CoveRunTesting {
namespace {

using Kestrel::CoveRun::CharacterBehaviour;
using Kestrel::CoveRun::WaitingTimerBehaviour;

// Three points are needed for a run to start. The route ends at z = -4, more than 11 units from
// the swimmers placed at z = 7, so the boat does not reach them and their timers decide what
// happens.
const std::vector<Vector3> SHORT_ROUTE = {{0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, -4.0f}};

// The swimmer's time is its share multiplied by the level's maximum: a share of 0.4 with the
// default 5 seconds gives 2 seconds.
Level OneSwimmer(float share, float maxWaiting = 5.0f) {
    LevelSpec s;
    s.maxWaitingDuration = maxWaiting;
    s.swimmers = {Swimmer({-4.0f, 0.0f, 7.0f}, share)};
    return MakeLevel(s);
}

WaitingTimerBehaviour& Timer(CharacterBehaviour* c) { return *c->waitingTimerRef; }
// The canvas shows or hides the timer as a whole, while the cross and the bar are switched
// separately, so each of the three has its own check.
bool TimerShown(CharacterBehaviour* c) { return Timer(c).canvasRef->Enabled(); }
bool CrossShown(CharacterBehaviour* c) { return Timer(c).crossImageObject->ActiveSelf(); }
bool BarShown(CharacterBehaviour* c) { return Timer(c).fillBarObject->ActiveSelf(); }
// The name follows the animator's own update, so the tests take a step after a change before
// reading it.
const std::string& AnimatorState(CharacterBehaviour* c) {
    return c->gameObject().GetComponent<Platform::Animator::Animator>()->CurrentStateName();
}

struct DrownCase {
    float share;
    float maxWaiting;
    // Equals share times maxWaiting, measured from the start of the run and not from the loading
    // of the level.
    float expectedSeconds;
};

class SwimmerDrowning : public ::testing::TestWithParam<DrownCase> {};

TEST_P(SwimmerDrowning, DrownsAfterItsShareOfTheWaitingTime) {
    const DrownCase c = GetParam();
    GameTestWorld g({.levels = {OneSwimmer(c.share, c.maxWaiting)}});
    CharacterBehaviour* swimmer = g.SwimmerAt(0);
    // The fill is a fraction of the level's maximum, not of the swimmer's own time, so a share of
    // 0.4 starts at 0.4 instead of a full bar. The fill is expected to stop at 1.
    EXPECT_FLOAT_EQ(Timer(swimmer).FillAmount(), std::min(c.share, 1.0f)) << "the bar starts at the swimmer's share";
    EXPECT_TRUE(TimerShown(swimmer));

    g.PlayRoute(SHORT_ROUTE);
    const double startedAt = g.world.TimeSeconds();
    EXPECT_TRUE(swimmer->IsActive());
    EXPECT_FALSE(swimmer->zoneIdicatorObject->ActiveSelf()) << "the zone indicator hides while the run goes";
    EXPECT_TRUE(Timer(swimmer).IsCountingDown());

    g.Run(c.expectedSeconds * 0.5f);
    // With a share of 0.4 and 5 seconds, 1 of the swimmer's 2 seconds has passed and the bar
    // stands at 0.2.
    EXPECT_NEAR(Timer(swimmer).FillAmount(), c.share * 0.5f, 0.02f) << "half-way, the bar is half its share";
    ASSERT_TRUE(g.RunUntil([&] { return !swimmer->IsActive(); }, c.expectedSeconds + 1.0f));
    // Time advances in frames, so the end is noticed on a frame and not at the exact moment. The
    // limit above is generous, and this check is the one that holds the duration to within 2.5
    // frames.
    EXPECT_NEAR(g.world.TimeSeconds() - startedAt, c.expectedSeconds, 2.5 * FRAME);
    EXPECT_TRUE(CrossShown(swimmer));
    EXPECT_FALSE(BarShown(swimmer));
    EXPECT_FALSE(swimmer->bayRingObject->ActiveSelf()) << "the ring goes when the swimmer drowns";
    EXPECT_TRUE(swimmer->graphicsHolderTransform->gameObject().ActiveSelf()) << "a drowned swimmer stays in view";
    g.Step();
    EXPECT_EQ(AnimatorState(swimmer), "Drown");
    EXPECT_EQ(g.CountEvents("swimmer_drowned"), 1);
}

// The first two cases vary the share under the same maximum. The third lowers the maximum to 3,
// and 0.5 of it gives 1.5 seconds, so both factors are shown to count.
INSTANTIATE_TEST_SUITE_P(Shares, SwimmerDrowning,
                         ::testing::Values(DrownCase{1.0f, 5.0f, 5.0f}, DrownCase{0.4f, 5.0f, 2.0f},
                                           DrownCase{0.5f, 3.0f, 1.5f}));

TEST(Swimmer, ASavedSwimmerNeverCallsBackAndHidesItsTimer) {
    GameTestWorld g({.levels = {OneSwimmer(0.4f)}});
    g.PlayRoute(SHORT_ROUTE);
    CharacterBehaviour* swimmer = g.SwimmerAt(0);
    g.Run(0.5f);
    // Called directly because the boat does not come near. The swimmer has used 0.5 of its 2
    // seconds and is still waiting, which is what lets the save succeed.
    swimmer->Save();
    EXPECT_TRUE(swimmer->IsSaved());
    EXPECT_FALSE(swimmer->IsActive());
    EXPECT_FALSE(TimerShown(swimmer));
    EXPECT_FALSE(Timer(swimmer).IsCountingDown());
    EXPECT_FALSE(swimmer->graphicsHolderTransform->gameObject().ActiveSelf()) << "the saved swimmer is aboard";
    EXPECT_TRUE(swimmer->pickedUpParticleObject->ActiveSelf());

    // This carries the run to 3.5 seconds, well past the 2 at which the swimmer would have
    // drowned, so a countdown left alive by the save would show up as an event.
    g.Run(3.0f);
    EXPECT_EQ(g.CountEvents("swimmer_drowned"), 0);
    EXPECT_EQ(g.CountEvents("swimmer_saved"), 1);
    EXPECT_FALSE(swimmer->pickedUpParticleObject->ActiveSelf()) << "the splash plays once and goes";
    EXPECT_TRUE(g.Shown<Kestrel::UIComplete>());
}

TEST(Swimmer, OnlyAWaitingSwimmerCanBeSaved) {
    GameTestWorld g({.levels = {OneSwimmer(0.2f)}});
    CharacterBehaviour* swimmer = g.SwimmerAt(0);
    // A save in the wrong state is ignored without an event or a count. Being inactive is the
    // common ground: the swimmer has not begun to wait here, and has stopped waiting in the later
    // call.
    swimmer->Save();
    EXPECT_FALSE(swimmer->IsSaved()) << "before the run starts the swimmer is not waiting for the boat";

    g.PlayRoute(SHORT_ROUTE);
    ASSERT_TRUE(g.RunUntil([&] { return !swimmer->IsActive(); }, 2.0f));
    swimmer->Save();
    EXPECT_FALSE(swimmer->IsSaved()) << "a drowned swimmer cannot be saved";
    EXPECT_EQ(g.CountEvents("swimmer_saved"), 0);
    EXPECT_EQ(g.Level().CharactersSavedAmount(), 0);
}

// The only swimmer drowns, the level is lost, and the same level is loaded again.
TEST(Swimmer, AReloadedLevelGivesThePooledSwimmerAFreshStart) {
    GameTestWorld g({.levels = {OneSwimmer(0.2f)}});
    CharacterBehaviour* swimmer = g.SwimmerAt(0);
    g.PlayRoute(SHORT_ROUTE);
    ASSERT_TRUE(g.RunUntil([&] { return !swimmer->IsActive(); }, 2.0f));
    // Makes sure the drowned look is really there, otherwise the checks after the reload could
    // pass without anything having been cleared.
    ASSERT_TRUE(CrossShown(swimmer));

    g.Level().LoadLevel(OneSwimmer(0.2f));
    CharacterBehaviour* again = g.SwimmerAt(0);
    // The same object is reused, so whatever the drowning changed on it, from the cross and the
    // ring to the animation, has to be put back by loading.
    EXPECT_EQ(again, swimmer) << "the swimmer comes from the pool again";
    EXPECT_FALSE(CrossShown(again));
    EXPECT_TRUE(BarShown(again));
    EXPECT_TRUE(TimerShown(again));
    EXPECT_FLOAT_EQ(Timer(again).FillAmount(), 0.2f);
    EXPECT_TRUE(again->bayRingObject->ActiveSelf());
    EXPECT_TRUE(again->zoneIdicatorObject->ActiveSelf());
    g.Step();
    EXPECT_EQ(AnimatorState(again), "Idle");
}

TEST(Swimmer, UndoAfterADrowningHidesTheCrossAndRefillsTheBar) {
    LevelSpec s;
    // With the default maximum of 5 seconds, the first swimmer drowns after 1 and the second could
    // wait all 5. That keeps the level running, so the undo acts on an unfinished level.
    s.swimmers = {Swimmer({-4.0f, 0.0f, 7.0f}, 0.2f), Swimmer({4.0f, 0.0f, 7.0f}, 1.0f)};
    GameTestWorld g({.levels = {MakeLevel(s)}});
    g.PlayRoute(SHORT_ROUTE);
    CharacterBehaviour* swimmer = g.SwimmerAt(0);
    ASSERT_TRUE(g.RunUntil([&] { return !swimmer->IsActive(); }, 2.0f));
    g.Step();
    ASSERT_EQ(AnimatorState(swimmer), "Drown");
    ASSERT_TRUE(g.Level().IsInputActive()) << "the other swimmer still waits";

    g.Level().Undo();
    // The undo brings back the state before a run, in which a swimmer is shown but not yet
    // waiting. Its countdown begins with the next run.
    EXPECT_FALSE(swimmer->IsActive());
    EXPECT_FALSE(CrossShown(swimmer));
    EXPECT_TRUE(BarShown(swimmer));
    EXPECT_FLOAT_EQ(Timer(swimmer).FillAmount(), 0.2f);
    EXPECT_FALSE(Timer(swimmer).IsCountingDown());
    EXPECT_TRUE(swimmer->bayRingObject->ActiveSelf());
    EXPECT_TRUE(swimmer->zoneIdicatorObject->ActiveSelf());
    g.Step();
    EXPECT_EQ(AnimatorState(swimmer), "Idle");
    // Twice the swimmer's 1 second passes without a new run. The expected single event is the
    // drowning from before the undo.
    g.Run(2.0f);
    EXPECT_EQ(g.CountEvents("swimmer_drowned"), 1) << "a reset timer does not run out on its own";
}

TEST(Swimmer, LevelEditorPreviewOnlySetsTheBar) {
    GameTestWorld g({.levels = {OneSwimmer(1.0f)}});
    CharacterBehaviour* swimmer = g.SwimmerAt(0);
    // The preview value differs from the level's share of 1, so the bar can only show 0.25 if the
    // call replaced it.
    swimmer->InitTimerForLevelEditor(0.25f);
    EXPECT_FLOAT_EQ(Timer(swimmer).FillAmount(), 0.25f);
    EXPECT_FALSE(Timer(swimmer).IsCountingDown());
    EXPECT_FALSE(swimmer->IsActive());
}

// A share of 0 leaves no time at all: the swimmer drowns as the run starts, counted once, and
// the boat cannot save it afterwards.
TEST(Swimmer, ASwimmerWithNoWaitingTimeDrownsOnceAtTheStart) {
    LevelSpec s;
    // The first swimmer lies on the route at z = -3, where the boat would otherwise pick it up.
    // The second has the full 5 seconds, so the level outlasts the early drowning.
    s.swimmers = {Swimmer({0.0f, 0.0f, -3.0f}, 0.0f), Swimmer({4.0f, 0.0f, 7.0f}, 1.0f)};
    GameTestWorld g({.levels = {MakeLevel(s)}});
    g.PlayRoute(Line({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -1.0f}));
    CharacterBehaviour* swimmer = g.SwimmerAt(0);
    // Read straight after the route is played: zero time must end the wait as part of the start,
    // before the boat can arrive.
    EXPECT_FALSE(swimmer->IsActive());
    EXPECT_EQ(g.CountEvents("swimmer_drowned"), 1);
    EXPECT_EQ(g.Level().ActiveCharactersAmount(), 1);
    g.Run(1.5f);
    EXPECT_FALSE(swimmer->IsSaved()) << "the boat sailing through it must not save a drowned swimmer";
    // Still 1 after the boat has sailed: the drowned swimmer is not taken off the count a second
    // time, and the other is well within its 5 seconds.
    EXPECT_EQ(g.Level().ActiveCharactersAmount(), 1);
}

}  // namespace
}  // namespace CoveRunTesting
