// Moving obstacles: the routes they generate, how they sail and loop them, and what happens
// when the boat's hull meets one.
#include <gtest/gtest.h>

#include <cmath>

#include "Support/GameTestWorld.h"
#include "Game/Scripts/MovingObstacle/MovingObstacleBehaviour.h"
#include "Game/Scripts/MovingObstacle/MovingObstaclePathRenderer.h"
#include "Platform/Animator/Animator.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Platform/Render/LineRenderer.h"

namespace CoveRunTesting {
namespace {

using Kestrel::CoveRun::MovingObstacleBehaviour;

// The spacing has to be set before Init, because Init lays out the route points with it; the tests
// read PointsList straight after this call.
MovingObstacleBehaviour* MakeObstacle(float spacing, const MovingObstacleSave& save) {
    GameObject* go = Platform::Engine::ObjectTemplates::Instantiate(App::MOVING_OBSTACLE_TEMPLATE);
    auto* obstacle = go->GetComponent<MovingObstacleBehaviour>();
    obstacle->pathPointsOffset = spacing;
    obstacle->Init(save);
    return obstacle;
}

// The linear test routes lie on the x axis, so their x values alone describe them and a whole
// route can be compared with a short list.
std::vector<float> Xs(const std::vector<Vector3>& points) {
    std::vector<float> xs;
    for (const Vector3& p : points) xs.push_back(p.x);
    return xs;
}

TEST(MovingObstacle, LinearRoutesAreEvenlySpacedAndEndOnTheFinish) {
    // With a spacing of 3, a finish at 10 leaves a short last leg from 9 to 10. A finish at 9
    // falls exactly on a step, and the point there must not appear twice.
    struct Case {
        float finishX;
        bool inverse;
        std::vector<float> xs;
    };
    GameTestWorld g;
    for (const Case& c : {Case{10.0f, false, {0, 3, 6, 9, 10}}, Case{9.0f, false, {0, 3, 6, 9}},
                          Case{10.0f, true, {10, 9, 6, 3, 0}}, Case{9.0f, true, {9, 6, 3, 0}}}) {
        MovingObstacleSave save = LinearObstacle({0, 0, 0}, {c.finishX, 0, 0});
        // An inverse route is the forward one read backwards, not one measured anew from the
        // finish: 10, 9, 6, 3, 0 rather than 10, 7, 4, 1, 0. The short leg therefore stays at the
        // finish end.
        save.inverseDirection = c.inverse;
        MovingObstacleBehaviour* obstacle = MakeObstacle(3.0f, save);
        EXPECT_EQ(Xs(obstacle->PointsList()), c.xs) << "finish " << c.finishX << (c.inverse ? " inverse" : "");
        // The obstacle is placed on the first point of its list during Init, so an inverse one
        // begins at the finish.
        EXPECT_EQ(obstacle->transform().Position(), obstacle->PointsList().front());
        const auto& line = obstacle->PathRenderer()->lineRenderer->Positions();
        // The drawn line takes just the two ends, without the points between, and runs from start
        // to finish even when the obstacle sails the other way.
        EXPECT_EQ(line, (std::vector<Vector3>{{0, 0, 0}, {c.finishX, 0, 0}})) << "a linear route is drawn end to end";
    }
}

TEST(MovingObstacle, CircularRouteStepsByTheArcOfTheSpacing) {
    GameTestWorld g;
    // On a circle the spacing is an arc length, so the angle per step is spacing over radius: 2 /
    // 1 = 2 radians. The points sit at 0, -2, -4 and -6 radians; a fifth at -8 would pass the full
    // turn of about 6.28, which is why there are four.
    MovingObstacleBehaviour* obstacle = MakeObstacle(2.0f, CircleObstacle({1.0f, 0.0f, 2.0f}, 1.0f));
    const auto& points = obstacle->PointsList();
    ASSERT_EQ(points.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // The negative sign sets the direction of travel: from the first point at (2, 0, 2) the
        // angle decreases.
        const float a = -1.9999999f * static_cast<float>(i);
        EXPECT_NEAR(points[i].x, 1.0f + std::cos(a), 1e-5f) << "point " << i;
        EXPECT_NEAR(points[i].z, 2.0f + std::sin(a), 1e-5f) << "point " << i;
    }
    EXPECT_EQ(obstacle->PathRenderer()->lineRenderer->Positions(), points) << "a circle is drawn with all its points";
    // The last point lies about 0.28 radians short of the first, and the loop flag makes the
    // renderer close that gap.
    EXPECT_TRUE(obstacle->PathRenderer()->lineRenderer->loop);

    MovingObstacleSave reversed = CircleObstacle({1.0f, 0.0f, 2.0f}, 1.0f);
    reversed.inverseDirection = true;
    // As on linear routes, the reverse is the same set of points in the opposite order, so it
    // begins at the -6 radian point and not at angle 0.
    std::vector<Vector3> expected(points.rbegin(), points.rend());
    EXPECT_EQ(MakeObstacle(2.0f, reversed)->PointsList(), expected);
}

TEST(MovingObstacle, UnwalkableRoutesAreReportedInsteadOfHanging) {
    GameTestWorld g;
    // A spacing of zero would never advance towards the finish, so the route falls back to its two
    // ends.
    MovingObstacleBehaviour* linear = MakeObstacle(0.0f, LinearObstacle({0, 0, 0}, {4, 0, 0}));
    EXPECT_EQ(linear->PointsList(), (std::vector<Vector3>{{0, 0, 0}, {4, 0, 0}}));
    // A negative radius gives no usable step round the circle, and the route is left with a single
    // point.
    MovingObstacleBehaviour* circle = MakeObstacle(1.0f, CircleObstacle({0, 0, 0}, -2.0f));
    EXPECT_EQ(circle->PointsList().size(), 1u);
    // Each of the two bad routes has to leave a report in the log, hence at least two lines.
    EXPECT_GE(g.log.CountContaining("[Moving Obstacle]"), 2);
    circle->StarMovement();
    g.Run(0.2f);  // a one-point route rests where it is
    EXPECT_EQ(circle->transform().Position(), circle->PointsList().front());
}

// Sails a looped straight route of 2 units; watches for the jump back to the start.
TEST(MovingObstacle, LoopedLinearRouteJumpsBackAndHidesItsWakeBriefly) {
    GameTestWorld g;
    MovingObstacleBehaviour* obstacle = MakeObstacle(0.5f, LinearObstacle({0, 0, 0}, {2, 0, 0}));
    obstacle->StarMovement();
    EXPECT_TRUE(obstacle->particleRef->ActiveSelf());
    float lastX = obstacle->transform().Position().x;
    float maxX = lastX;
    bool jumped = false;
    // At most 120 frames, about two seconds, are allowed for one pass. The loop ends at the jump
    // so that the checks below see the very frame in which it happened.
    for (int i = 0; i < 120 && !jumped; ++i) {
        g.Step();
        const float x = obstacle->transform().Position().x;
        maxX = std::max(maxX, x);
        // Going back by more than one unit in a single frame can only be the return to the start,
        // as the route itself leads towards larger x.
        jumped = x < lastX - 1.0f;
        lastX = x;
    }
    ASSERT_TRUE(jumped) << "the obstacle must jump back to the start of its route";
    // The largest x shows that the jump came near the finish at 2 and not somewhere along the way.
    EXPECT_GT(maxX, 1.7f);
    EXPECT_LT(obstacle->transform().Position().x, 0.2f);
    EXPECT_FALSE(obstacle->particleRef->ActiveSelf()) << "the wake hides at the jump";
    // The two waits bracket the 0.2 s: after 0.15 s the wake is still off, after 0.25 s it is on
    // again.
    g.Run(0.15f);
    EXPECT_FALSE(obstacle->particleRef->ActiveSelf());
    g.Run(0.1f);
    EXPECT_TRUE(obstacle->particleRef->ActiveSelf()) << "the wake is back 0.2 s after the jump";
    EXPECT_TRUE(obstacle->IsMovementActive());
}

TEST(MovingObstacle, LoopedCircleRunsOnWithoutJumping) {
    GameTestWorld g;
    MovingObstacleBehaviour* obstacle = MakeObstacle(0.5f, CircleObstacle({0, 0, 0}, 1.0f));
    obstacle->StarMovement();
    Vector3 last = obstacle->transform().Position();
    float longestStep = 0.0f;
    for (int i = 0; i < 240; ++i) {  // four seconds: a few laps of a 6.3-unit circle at 4.5 units/s
        g.Step();
        longestStep = std::max(longestStep, Vector3::Distance(last, obstacle->transform().Position()));
        last = obstacle->transform().Position();
        // Points half a unit apart on a circle of radius 1 are joined by chords that dip only
        // about 0.03 inside it, so 0.2 leaves ample room without accepting a cut across the
        // circle.
        EXPECT_NEAR(Vector3::Distance(last, {0, 0, 0}), 1.0f, 0.2f) << "the obstacle stays on its circle";
    }
    // At 4.5 units/s a frame of 1/60 s covers 0.075 units. The last point lies about 0.28 units
    // from the first, so snapping across that gap would exceed the limit.
    EXPECT_LT(longestStep, 0.2f) << "passing from the last point to the first is seamless";
    EXPECT_TRUE(obstacle->particleRef->ActiveSelf());
}

TEST(MovingObstacle, NonLoopedRouteStopsForGoodAtItsEnd) {
    GameTestWorld g;
    MovingObstacleBehaviour* obstacle = MakeObstacle(0.5f, LinearObstacle({0, 0, 0}, {2, 0, 0}, 15.0f, false));
    obstacle->StarMovement();
    g.Run(1.5f);
    EXPECT_FALSE(obstacle->IsMovementActive());
    const Vector3 resting = obstacle->transform().Position();
    // The obstacle comes to rest close to the finish, not necessarily on it, which is why a
    // distance is checked here.
    EXPECT_LT(Vector3::Distance(resting, {2, 0, 0}), 0.3f);
    g.Run(1.0f);
    // Exact equality after another second shows that no remaining movement creeps on.
    EXPECT_EQ(obstacle->transform().Position(), resting);
    // Unlike the stop, the reset puts the obstacle exactly on its first point, and it leaves the
    // wake off.
    obstacle->ResetPosition();
    EXPECT_EQ(obstacle->transform().Position(), Vector3(0, 0, 0));
    EXPECT_TRUE(obstacle->IsOnTheStartPoint());
    EXPECT_FALSE(obstacle->particleRef->ActiveSelf());
}

// An obstacle crosses the route; a swimmer further on still waits when the boat meets it.
TEST(MovingObstacle, TheHullStopsTheObstacleAndSinks) {
    LevelSpec s;
    s.swimmers = {Swimmer({-4.0f, 0.0f, 7.0f})};
    // The obstacle sails from x = -1.5 to 1.5 at z = -3, across the boat's straight path along x =
    // 0 from z = -6 to 1, so the two can meet there.
    s.obstacles = {LinearObstacle({-1.5f, 0.0f, -3.0f}, {1.5f, 0.0f, -3.0f}, 3.0f)};
    GameTestWorld g({.levels = {MakeLevel(s)}});
    g.PlayRoute(Line({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, 1.0f}));
    MovingObstacleBehaviour* obstacle = g.Level().MovingObstacles().at(0).Get();
    EXPECT_TRUE(obstacle->IsMovementActive()) << "the run sets the obstacles off";

    ASSERT_TRUE(g.RunUntil([&] { return g.CountEvents("boat_sunk") > 0; }, 3.0f));
    // The hit ends both movements: the obstacle stays where it was touched, and the boat stops
    // sailing before it plays its sinking.
    EXPECT_FALSE(obstacle->IsMovementActive()) << "the touched obstacle stops";
    EXPECT_FALSE(g.Boat()->IsMovementActive());
    const Vector3 frozenAt = obstacle->transform().Position();
    g.Run(0.3f);
    EXPECT_EQ(obstacle->transform().Position(), frozenAt);
    EXPECT_EQ(g.Boat()->graphicsAnimator->CurrentStateName(), "Sinking");
    // The page follows the sinking with a delay, so it is awaited and not expected at once.
    ASSERT_TRUE(g.RunUntil([&] { return g.Shown<Kestrel::UIGameOver>(); }, 1.0f));
}

// The level is left mid-run and built again: its obstacles come back from the pool at rest.
TEST(MovingObstacle, AReusedObstacleWaitsForTheNextRun) {
    LevelSpec s;
    s.swimmers = {Swimmer({-4.0f, 0.0f, 7.0f})};
    // This obstacle keeps to z = 0 and x of at least 2 while the route ends at z = -4, so the boat
    // does not stop it and it is still sailing when the level is rebuilt.
    s.obstacles = {LinearObstacle({2.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f})};
    GameTestWorld g({.levels = {MakeLevel(s)}});
    g.PlayRoute({{0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, -4.0f}});
    g.Run(0.3f);
    ASSERT_TRUE(g.Level().MovingObstacles().at(0)->IsMovementActive());

    g.Level().LoadLevel(MakeLevel(s));
    // The obstacle is fetched again after the load, because the list belongs to the level that has
    // just been built.
    MovingObstacleBehaviour* obstacle = g.Level().MovingObstacles().at(0).Get();
    g.Run(0.5f);
    EXPECT_FALSE(obstacle->IsMovementActive());
    // Half a second without a run must leave it on its first point, with its graphics on and its
    // wake off, whatever state it was in when the old level was left.
    EXPECT_EQ(obstacle->transform().Position(), Vector3(2.0f, 0.0f, 0.0f));
    EXPECT_TRUE(obstacle->graphicsOriginTransform->gameObject().ActiveSelf());
    EXPECT_FALSE(obstacle->particleRef->ActiveSelf());
}

}  // namespace
}  // namespace CoveRunTesting
