// The boat sailing a route (leader moved point by point, hull chasing it through the physics),
// and what the hull's trigger does with swimmers, coins and obstacles.
#include <gtest/gtest.h>

#include "Game/Scripts/BoatBehaviour.h"
#include "Game/Scripts/CollectableBehavior.h"
#include "Support/GameTestWorld.h"
#include "Game/Scripts/MovingObstacle/MovingObstacleBehaviour.h"
#include "Platform/Animator/Animator.h"
#include "Platform/Physics/Rigidbody.h"
#include "Platform/Render/TrailRenderer.h"
#include "Game/Scripts/StartPointBehaviour.h"
#include "Game/Scripts/TrailBehaviour.h"

namespace CoveRunTesting {
namespace {

using Kestrel::CoveRun::CollectableBehavior;
using Kestrel::CoveRun::MovingObstacleBehaviour;

const Vector3 START{0.0f, 0.0f, -6.0f};

// The single swimmer stands far from every route sailed on this level. The longest ends at (0, 0,
// 4), 4 units across and 3 along from it, so 5 away, and a run here is not cut short by a rescue.
Level FarSwimmerLevel() {
    LevelSpec s;
    s.swimmers = {Swimmer({-4.0f, 0.0f, 7.0f})};
    return MakeLevel(s);
}

Platform::Animator::Animator* HullAnimator(Kestrel::CoveRun::BoatBehaviour* boat) { return boat->graphicsAnimator.Get(); }

TEST(Boat, ThreePointRouteSailsEachPointAndCompletesOnTheLast) {
    GameTestWorld g({.levels = {FarSwimmerLevel()}});
    // The points work out as (0, 0, -6), (0, 0, -4.5) and (1.5, 0, -3): a straight leg, then a
    // diagonal one, so the hull also has to follow a turn.
    const std::vector<Vector3> route = {START, START + Vector3(0.0f, 0.0f, 1.5f), START + Vector3(1.5f, 0.0f, 3.0f)};
    g.PlayRoute(route);

    auto* boat = g.Boat();
    ASSERT_TRUE(boat->IsMovementActive());
    EXPECT_FALSE(boat->IsOnTheStartPoint());
    EXPECT_EQ(boat->transform().Position(), route[0]);
    // The index names the point being sailed to. The boat already stands on point 0, so a fresh
    // run aims at 1.
    EXPECT_EQ(boat->NextPointIndex(), 1);
    EXPECT_FALSE(boat->graphicsRB->IsKinematic()) << "the hull is driven by the physics while sailing";
    EXPECT_TRUE(boat->particleRef->ActiveSelf()) << "the wake shows while sailing";
    EXPECT_EQ(g.Level().MainTrail()->TrailRenderer()->PositionCount(), 2) << "the drawing shrinks behind the boat";

    std::vector<int> targets;
    float hullLag = 0.0f;
    ASSERT_TRUE(g.RunUntil(
        [&] {
            // An index is stored only when it differs from the last one, which leaves the sequence
            // of targets however many times the condition is evaluated on each leg.
            if (targets.empty() || targets.back() != boat->NextPointIndex()) targets.push_back(boat->NextPointIndex());
            // Sampled before the stop check, so the largest gap between hull and leader also
            // covers the moment the movement ends.
            hullLag = std::max(hullLag, Vector3::Distance(boat->graphicsOriginTransform->Position(), boat->transform().Position()));
            return !boat->IsMovementActive();
        },
        3.0f));
    // The final 3 equals the number of points, one past the last valid index 2. It marks a
    // finished route, so it must not be used to look up a point.
    EXPECT_EQ(targets, (std::vector<int>{1, 2, 3}));
    // The leader may stop slightly off the last point, within the distance it covers in 0.02
    // seconds, so exact equality would be too strict.
    EXPECT_LT(Vector3::Distance(boat->transform().Position(), route[2]), boat->movementSpeed * 0.02f);
    EXPECT_LT(hullLag, 0.2f) << "the hull keeps up with the leader";
    EXPECT_TRUE(boat->graphicsRB->IsKinematic());
    EXPECT_EQ(g.Level().MainTrail()->TrailRenderer()->PositionCount(), 0) << "the whole drawing was sailed";
    EXPECT_TRUE(g.Level().IsInputActive()) << "with a swimmer still waiting the level goes on";
    EXPECT_EQ(g.Problems(), "");
}

TEST(Boat, TwoPointRouteStartsNothing) {
    GameTestWorld g({.levels = {FarSwimmerLevel()}});
    // The number of points decides here, not the length: this route is 3 units long and is
    // refused, while a three-point route of 2 units does start a run.
    g.PlayRoute({START, START + Vector3(0.0f, 0.0f, 3.0f)});
    g.Run(0.5f);
    EXPECT_FALSE(g.Boat()->IsMovementActive());
    EXPECT_TRUE(g.Boat()->IsOnTheStartPoint());
    EXPECT_EQ(g.Boat()->transform().Position(), START);
    EXPECT_FALSE(g.Level().IsResetSimulationAvailable());
    // A refused route must not start the swimmer's countdown either, or waiting time would be lost
    // with the boat still at rest.
    EXPECT_FALSE(g.SwimmerAt(0)->IsActive());
}

// A saves on the way; the route ends with B still waiting; B's drowning ends the level.
TEST(Boat, RouteEndingWhileASwimmerWaitsLeavesTheLevelToThatSwimmer) {
    LevelSpec s;
    s.swimmers = {Swimmer({0.0f, 0.0f, -3.0f}), Swimmer({4.0f, 0.0f, 7.0f}, 0.5f)};
    GameTestWorld g({.levels = {MakeLevel(s)}});
    g.PlayRoute(Line(START, {0.0f, 0.0f, -1.0f}));
    ASSERT_TRUE(g.RunUntil([&] { return !g.Boat()->IsMovementActive(); }, 2.0f));
    EXPECT_TRUE(g.SwimmerAt(0)->IsSaved());
    EXPECT_TRUE(g.Level().IsInputActive()) << "the level waits for the last swimmer";
    // The saved swimmer no longer counts as active, so the two placed swimmers leave one.
    EXPECT_EQ(g.Level().ActiveCharactersAmount(), 1);

    ASSERT_TRUE(g.RunUntil([&] { return g.Shown<Kestrel::UIComplete>(); }, 3.0f));
    EXPECT_EQ(g.CountEvents("swimmer_drowned"), 1);
    EXPECT_EQ(g.GetPage<Kestrel::UIComplete>()->StarsAmount(), 2) << "one of two saved, no coins in the level";
}

TEST(Boat, AnObstacleAfterEverySwimmerWasSavedEndsWithTheWinAndSinksTheHull) {
    LevelSpec s;
    // Swimmer and rock both lie on the route, 2 and 5 units from the start, so the rescue comes
    // before the collision. The route runs on to z = 2, so the boat meets the rock before its last
    // point.
    s.swimmers = {Swimmer({0.0f, 0.0f, -4.0f})};
    s.items = {Rock({0.0f, 0.0f, -1.0f})};
    GameTestWorld g({.levels = {MakeLevel(s)}});
    g.PlayRoute(Line(START, {0.0f, 0.0f, 2.0f}));
    ASSERT_TRUE(g.RunUntil([&] { return g.CountEvents("boat_sunk") > 0; }, 3.0f));
    EXPECT_TRUE(g.SwimmerAt(0)->IsSaved());
    EXPECT_FALSE(g.Boat()->IsMovementActive());
    // The sinking has only just been reported; one more step lets the animator enter the new state
    // before its name is read.
    g.Step();
    EXPECT_EQ(HullAnimator(g.Boat())->CurrentStateName(), "Sinking");
    ASSERT_TRUE(g.RunUntil([&] { return g.Shown<Kestrel::UIComplete>(); }, 1.0f));
    EXPECT_EQ(g.GetPage<Kestrel::UIComplete>()->StarsAmount(), 3);
    EXPECT_FALSE(g.Shown<Kestrel::UIGameOver>());
    // Saving the last swimmer and hitting the rock could each finish the level. A single result
    // shows that the win stands and the collision adds no second outcome.
    EXPECT_EQ(g.CountEvents("level_result"), 1);
}

TEST(Boat, AResingHullOnAnObstacleDoesNothing) {
    LevelSpec s;
    s.swimmers = {Swimmer({-4.0f, 0.0f, 7.0f})};
    // The rock sits exactly where the boat rests, so the two overlap from the beginning. Only the
    // tap follows, with no route, and half a second gives the physics time to report the contact.
    s.items = {Rock(START)};
    GameTestWorld g({.levels = {MakeLevel(s)}});
    g.TapToPlay();
    g.Run(0.5f);
    EXPECT_EQ(g.CountEvents("boat_sunk"), 0);
    EXPECT_TRUE(g.Boat()->IsOnTheStartPoint());
    EXPECT_TRUE(g.Level().IsInputActive());
    EXPECT_EQ(HullAnimator(g.Boat())->CurrentStateName(), "Idle");
}

// Saves a swimmer, picks a coin and passes a moving obstacle, then touches the start point.
TEST(Boat, TouchingTheStartPointMidRunRestoresTheLevel) {
    LevelSpec s;
    // The second swimmer is out of the boat's reach and still waiting, which keeps the level open
    // after the first rescue. Without it the level would be won before the start point is touched.
    s.swimmers = {Swimmer({0.0f, 0.0f, -2.0f}), Swimmer({-4.0f, 0.0f, 7.0f})};
    s.items = {Coin({0.0f, 0.0f, -4.0f})};
    // The obstacle moves between x = 3 and x = 5 at z = 3, while the route stays on x = 0 and ends
    // at z = 0, so it travels during the run without meeting the boat.
    s.obstacles = {LinearObstacle({3.0f, 0.0f, 3.0f}, {5.0f, 0.0f, 3.0f})};
    GameTestWorld g({.levels = {MakeLevel(s)}});
    g.Run(0.1f);
    g.PlayRoute(Line(START, {0.0f, 0.0f, 0.0f}));
    ASSERT_TRUE(g.RunUntil([&] { return g.SwimmerAt(0)->IsSaved(); }, 3.0f));
    // The coin lies 2 units along the route and the swimmer 4, so the coin is already picked when
    // the rescue is seen.
    ASSERT_EQ(LevelController::CoinsPickedAmount(), 1);
    MovingObstacleBehaviour* obstacle = g.Level().MovingObstacles().at(0).Get();
    EXPECT_FALSE(obstacle->IsOnTheStartPoint());
    auto* marker = g.Level().StartPoint()->gameObject().GetComponent<Platform::Animator::Animator>();
    EXPECT_EQ(marker->CurrentStateName(), "Light") << "the start point lights up while the run goes";

    // The route continues 2 units beyond the rescued swimmer, so this touch interrupts a run
    // instead of following a finished one.
    g.Down(START);
    EXPECT_EQ(g.Level().CharactersSavedAmount(), 0);
    EXPECT_FALSE(g.SwimmerAt(0)->IsSaved());
    EXPECT_TRUE(g.SwimmerAt(0)->graphicsHolderTransform->gameObject().ActiveSelf()) << "the saved swimmer is back";
    // The coin can be picked again although the counter still holds 1: restoring the items and
    // clearing the count are separate things.
    EXPECT_TRUE(g.Active<CollectableBehavior>().at(0)->Available());
    EXPECT_EQ(LevelController::CoinsPickedAmount(), 1) << "a reset through the start point keeps the picked coins";
    EXPECT_TRUE(obstacle->IsOnTheStartPoint());
    EXPECT_EQ(obstacle->transform().Position(), obstacle->PointsList().front());
    EXPECT_TRUE(g.Boat()->IsOnTheStartPoint());
    EXPECT_FALSE(g.Boat()->particleRef->ActiveSelf());
    g.Up(START);
    EXPECT_EQ(marker->CurrentStateName(), "Idle");
}

TEST(Boat, ABoatLeftSailingByALevelChangeRestsOnTheNextLevel) {
    GameTestWorld g({.levels = {FarSwimmerLevel(), FarSwimmerLevel()}});
    g.PlayRoute(Line(START, {0.0f, 0.0f, 4.0f}));
    g.Run(0.3f);
    ASSERT_TRUE(g.Boat()->IsMovementActive());
    GameController::NextLevelDev();
    // Checked with no step in between, so the level change itself has to stop the boat. The run
    // afterwards would reveal movement left over from the old route.
    EXPECT_FALSE(g.Boat()->IsMovementActive());
    EXPECT_FALSE(g.Boat()->particleRef->ActiveSelf());
    g.Run(0.3f);
    EXPECT_EQ(g.Boat()->transform().Position(), START) << "the boat must not sail off on the new level";
    EXPECT_TRUE(g.Boat()->graphicsRB->IsKinematic());
}

}  // namespace
}  // namespace CoveRunTesting
