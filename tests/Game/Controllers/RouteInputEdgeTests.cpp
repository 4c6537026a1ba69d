// Fingers the route drawing does not expect: a tap without a stroke, a drag that runs off the
// window, a release where the sea is not. None may crash or set off a run on a broken route.
#include <gtest/gtest.h>

#include <cmath>

#include "Support/GameTestWorld.h"
#include "Platform/Render/TrailRenderer.h"
#include "Game/Scripts/TrailBehaviour.h"

namespace CoveRunTesting {
namespace {

using Platform::Engine::Input;

// A swimmer far from everything, so a run goes on until the test looks at it.
Level FarSwimmerLevel() {
    LevelSpec s;
    s.swimmers = {Swimmer({-4.0f, 0.0f, 7.0f})};
    return MakeLevel(s);
}

// Whatever run started sails a route that begins on the start point, has more than two points
// and keeps every point finite, on the sea's surface.
void ExpectSoundRunOrNone(GameTestWorld& g, Vector3 start) {
    if (!g.Level().IsResetSimulationAvailable()) {
        EXPECT_EQ(g.CountEvents("simulation_started"), 0);
        EXPECT_TRUE(g.Boat()->IsOnTheStartPoint());
        return;
    }
    const auto& route = g.Level().MainTrail()->PathPointsList();
    ASSERT_TRUE(route.has_value());
    ASSERT_GT(route->size(), 2u);
    EXPECT_LT(Vector3::Distance(route->front(), start), 0.5f) << "the route begins on the start point";
    for (const Vector3& p : *route) {
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.z)) << "a route point is not a number";
        EXPECT_NEAR(p.y, 0.0f, 1e-3f) << "route points lie on the sea";
        EXPECT_LE(std::fabs(p.x), 200.0f) << "a route point beyond the sea";
        EXPECT_LE(std::fabs(p.z), 200.0f) << "a route point beyond the sea";
    }
    EXPECT_EQ(g.CountEvents("simulation_started"), 1);
}

struct Ready {
    GameTestWorld g{{.levels = {FarSwimmerLevel()}}};
    Vector3 start = FarSwimmerLevel().StartPoint();
    Ready() {
        g.TapToPlay();
        g.Step();
    }
};

TEST(RouteInputEdges, ATapOnTheStartPointOrAOnePointRouteStartsNoRun) {
    {
        Ready r;
        r.g.Down(r.start);
        r.g.Up(r.start);
        EXPECT_FALSE(r.g.Level().IsResetSimulationAvailable());
        EXPECT_EQ(r.g.CountEvents("simulation_started"), 0);
        EXPECT_TRUE(r.g.Level().IsInputActive()) << "the level still waits for a route";
        r.g.Run(1.0f);
        EXPECT_TRUE(r.g.Boat()->IsOnTheStartPoint());
    }
    for (const std::vector<Vector3>& route : {std::vector<Vector3>{}, std::vector<Vector3>{{0.0f, 0.0f, -6.0f}},
                                              std::vector<Vector3>{{0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -5.0f}}}) {
        Ready r;
        r.g.Level().SubmitRoute(route);
        r.g.Run(1.0f);
        EXPECT_FALSE(r.g.Level().IsResetSimulationAvailable()) << route.size() << " points";
        EXPECT_EQ(r.g.CountEvents("simulation_started"), 0) << route.size() << " points";
        EXPECT_TRUE(r.g.Boat()->IsOnTheStartPoint()) << route.size() << " points";
        EXPECT_EQ(r.g.CountEvents("level_result"), 0) << route.size() << " points";
    }
}

TEST(RouteInputEdges, ADragThatLeavesTheWindowAndLiftsOutsideItGivesASoundRunOrNone) {
    Ready r;
    r.g.Down(r.start);
    for (int i = 1; i <= 8; ++i) r.g.Move(r.start + Vector3(0.0f, 0.0f, 0.5f * static_cast<float>(i)));
    // Off the left edge, then above the top of the window, where the finger lifts.
    for (Vector2 screen : {Vector2{-40.0f, 600.0f}, Vector2{-200.0f, 1100.0f}, Vector2{270.0f, 1300.0f}}) {
        Input::QueueMove(screen);
        r.g.Step();
    }
    Input::QueueUp({270.0f, 1300.0f});
    r.g.Step();
    ExpectSoundRunOrNone(r.g, r.start);
    EXPECT_TRUE(r.g.Level().IsResetSimulationAvailable()) << "a long stroke from the start point is a route";
    r.g.Run(3.0f);
    EXPECT_EQ(r.g.Problems(), "");
}

TEST(RouteInputEdges, ReleasingWhereTheRayMissesTheSeaKeepsOnlyPointsOnTheSea) {
    for (bool strokeFirst : {false, true}) {
        Ready r;
        r.g.Down(r.start);
        if (strokeFirst) {
            for (int i = 1; i <= 8; ++i) r.g.Move(r.start + Vector3(0.3f * static_cast<float>(i), 0.0f, 0.5f * static_cast<float>(i)));
        }
        // So far off screen that the camera's ray meets no ground at all.
        const Vector2 nowhere{1.0e6f, -1.0e6f};
        Input::QueueMove(nowhere);
        r.g.Step();
        Input::QueueUp(nowhere);
        r.g.Step();
        SCOPED_TRACE(strokeFirst ? "after a stroke" : "straight from the start point");
        ExpectSoundRunOrNone(r.g, r.start);
        EXPECT_EQ(r.g.Level().IsResetSimulationAvailable(), strokeFirst);
        r.g.Run(2.0f);
    }
}

}  // namespace
}  // namespace CoveRunTesting
