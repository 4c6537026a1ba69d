// Drawing the route: the smoothing of its ends, the finger through the real touch handling
// (camera rays against the start point, boat and ground layers), and undo.
#include <gtest/gtest.h>

#include "Game/Scripts/CollectableBehavior.h"
#include "Support/GameTestWorld.h"
#include "Platform/Render/TrailRenderer.h"
#include "Game/Scripts/TrailBehaviour.h"

namespace CoveRunTesting {
namespace {

using Kestrel::CoveRun::CollectableBehavior;
using Kestrel::CoveRun::TrailBehaviour;

// Compares each axis on its own, so a failure names the axis as well as the label passed in.
void ExpectNear(Vector3 a, Vector3 b, const std::string& what, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// A swimmer far from everything, so runs go on until the test ends them.
Level QuietLevel() {
    LevelSpec s;
    // The swimmer stands at x = -4 and z = 7, away from the routes used here, so no save ends a
    // run early. The coin lies two units north of the start, where a northward route meets it.
    s.swimmers = {Swimmer({-4.0f, 0.0f, 7.0f})};
    s.items = {Coin({0.0f, 0.0f, -4.0f})};
    return MakeLevel(s);
}

// A zigzag from the start point northwards: smoothing visibly moves its inner points.
std::vector<Vector3> Zigzag(int count) {
    std::vector<Vector3> points;
    // x alternates between 0 and 0.6 while z grows by 0.8 a point, so thirteen points run from z =
    // -6 to z = 3.6.
    for (int i = 0; i < count; ++i) points.push_back({(i % 2) * 0.6f, 0.0f, -6.0f + 0.8f * static_cast<float>(i)});
    return points;
}

TEST(PathDrawing, MakeSmoothCurveEvaluatesTheBezierCurveAtEvenlySpacedPoints) {
    // x rises evenly, so on the curve it is simply 4t, and only the third point has a z. At t =
    // 0.5 that gives x = 2 and z = 6 * 4 / 16 = 1.5; at t = 0.25, x = 256 / 256 = 1 and z = 216 /
    // 256, about 0.84.
    const std::vector<Vector3> five = {{0, 0, 0}, {1, 0, 0}, {2, 0, 4}, {3, 0, 0}, {4, 0, 0}};
    const auto curve = LevelController::MakeSmoothCurve(five, 1.0f);
    ASSERT_EQ(curve.size(), 5u);
    // The ends are compared exactly, without a tolerance, because the smoothed ends of a route
    // must join the unsmoothed middle and the start point.
    EXPECT_EQ(curve.front(), five.front());
    EXPECT_EQ(curve.back(), five.back());
    // The quartic at t = 0.5: Bernstein weights 1, 4, 6, 4, 1 over 16.
    ExpectNear(curve[2], {2.0f, 0.0f, 1.5f}, "t = 0.5");
    // At t = 0.25: weights 81, 108, 54, 12, 1 over 256.
    ExpectNear(curve[1], {(108.0f + 108.0f + 36.0f + 4.0f) / 256.0f, 0.0f, 54.0f * 4.0f / 256.0f}, "t = 0.25");

    struct Case {
        float smoothness;
        std::size_t perPoint;
    };
    // Smoothness is raised to at least 1 and then rounded to a whole number of points per input
    // point, with halves going to the even neighbour: 2.5 gives 2 and 10 points in all, 3.5 gives
    // 4 and 20 points.
    for (const Case c : {Case{0.3f, 1}, Case{1.0f, 1}, Case{2.5f, 2}, Case{3.5f, 4}}) {
        const auto out = LevelController::MakeSmoothCurve(five, c.smoothness);
        EXPECT_EQ(out.size(), five.size() * c.perPoint) << "smoothness " << c.smoothness;
        EXPECT_EQ(out.front(), five.front()) << "smoothness " << c.smoothness;
        EXPECT_EQ(out.back(), five.back()) << "smoothness " << c.smoothness;
    }
    EXPECT_EQ(LevelController::MakeSmoothCurve(five, 0.3f), curve) << "a smoothness below 1 acts as 1";

    // A single point has no spacing to divide, and an empty list has no ends, so both must pass
    // through unharmed.
    const auto single = LevelController::MakeSmoothCurve({{1.0f, 2.0f, 3.0f}}, 1.0f);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0], Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(LevelController::MakeSmoothCurve({}, 1.0f).empty());
}

TEST(PathDrawing, TwelvePointsAreUsedAsRecordedThirteenGetSmoothedEnds) {
    GameTestWorld g({.levels = {QuietLevel()}});
    // Input is off in a loaded level until tap-to-play, so the route is submitted only after it.
    g.TapToPlay();
    g.Step();

    const auto twelve = Zigzag(12);
    g.Level().SubmitRoute(twelve);
    // The list is optional, so it has to be checked before the next line dereferences it.
    ASSERT_TRUE(g.Level().MainTrail()->PathPointsList().has_value());
    EXPECT_EQ(*g.Level().MainTrail()->PathPointsList(), twelve) << "12 points are the route as drawn";

    // Ends the first run and puts the boat back on its start, so the longer route begins from the
    // same state.
    g.Level().Undo();
    const auto thirteen = Zigzag(13);
    g.Level().SubmitRoute(thirteen);
    const std::vector<Vector3> route = *g.Level().MainTrail()->PathPointsList();
    // Thirteen points split into a head of five (0 to 4), a middle of three (5 to 7) and a tail of
    // five (8 to 12). Smoothness 1 returns five points for five, so the total stays the same.
    ASSERT_EQ(route.size(), 13u);
    EXPECT_EQ(route[0], thirteen[0]);
    EXPECT_EQ(route[12], thirteen[12]);
    for (std::size_t i : {5u, 6u, 7u}) EXPECT_EQ(route[i], thirteen[i]) << "middle point " << i;
    // The expected values come from MakeSmoothCurve itself, so this checks which points are
    // smoothed and where they go; the curve's arithmetic has its own test.
    const auto head = LevelController::MakeSmoothCurve({thirteen.begin(), thirteen.begin() + 5}, 1.0f);
    const auto tail = LevelController::MakeSmoothCurve({thirteen.end() - 5, thirteen.end()}, 1.0f);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(route[i], head[i]) << "head point " << i;
        EXPECT_EQ(route[8 + i], tail[i]) << "tail point " << 8 + i;
    }
    // Point 2 was drawn at x = 0. Its neighbours at x = 0.6 pull it to (4 * 0.6 + 4 * 0.6) / 16 =
    // 0.3.
    EXPECT_NE(route[2], thirteen[2]) << "the zigzag's head must have been smoothed";

    // The see-through copy shows the drawing as the boat set off: without its first point, and
    // with the drawing's last four points moved onto the smoothed route.
    std::vector<Vector3> drawing(thirteen.begin() + 1, thirteen.begin() + 9);
    // Eight drawn points (1 to 8) and four route points (9 to 12) make twelve. Point 8 is the same
    // in both, because a smoothed curve keeps its first point.
    drawing.insert(drawing.end(), route.begin() + 9, route.end());
    g.Step();  // and records nothing of its own afterwards
    EXPECT_EQ(g.Level().SecondTrail()->TrailRenderer()->Positions(), drawing);
}

// Down on the start point, a finger stroke north through the swimmer and the coins, up.
TEST(PathDrawing, DrawingFromTheStartPointStartsARunThatWinsTheLevel) {
    GameTestWorld g;
    g.TapToPlay();
    g.Step();
    const Vector3 start = StraightLevel().StartPoint();

    g.Down(start);
    // Fourteen moves of half a unit carry the finger from z = -6 to z = 1, enough recorded points
    // to pass the smoothing limit of twelve.
    for (int i = 1; i <= 14; ++i) {
        g.Move(start + Vector3(0.0f, 0.0f, 0.5f * static_cast<float>(i)));
        if (i == 2) {
            EXPECT_TRUE(g.GetPage<Kestrel::UIGame>()->AreButtonsFaded()) << "drawing fades the page's buttons";
        }
    }
    EXPECT_FALSE(g.Level().IsResetSimulationAvailable()) << "nothing sails before the finger lifts";
    g.Up(start + Vector3(0.0f, 0.0f, 7.0f));

    EXPECT_FALSE(g.GetPage<Kestrel::UIGame>()->AreButtonsFaded());
    EXPECT_FALSE(g.GetPage<Kestrel::UIGame>()->IsTutorialShown());
    ASSERT_TRUE(g.Level().IsResetSimulationAvailable()) << "lifting the finger must start the run";
    const auto& route = *g.Level().MainTrail()->PathPointsList();
    EXPECT_GT(route.size(), 12u);
    ExpectNear(route.front(), start, "the route begins on the start point");
    // A loose bound, because the trail covers only half the distance to the finger on each move
    // and its last point lags behind.
    EXPECT_GT(route.back().z, -2.0f) << "the route reaches past the swimmer";
    EXPECT_TRUE(g.Boat()->IsMovementActive());
    EXPECT_TRUE(g.SwimmerAt(0)->IsActive());

    ASSERT_TRUE(g.RunUntil([&] { return g.Shown<Kestrel::UIComplete>(); }, 5.0f));
    // Three stars mean the hull really saved the swimmer and picked up both coins on the drawn
    // route.
    EXPECT_EQ(g.GetPage<Kestrel::UIComplete>()->StarsAmount(), 3);
    EXPECT_EQ(g.Problems(), "");
}

TEST(PathDrawing, SmallFingerMovesAddNothingAndShortDragsStartNoRun) {
    GameTestWorld g({.levels = {QuietLevel()}});
    g.TapToPlay();
    g.Step();
    const Vector3 start = QuietLevel().StartPoint();
    TrailBehaviour* trail = g.Level().MainTrail();

    g.Down(start);
    g.Move(start + Vector3(0.0f, 0.0f, 0.25f));
    EXPECT_EQ(trail->Transform().Position(), start) << "0.25 units is within the minimum distance";
    EXPECT_EQ(trail->TrailRenderer()->PositionCount(), 0);
    // The trail has not moved yet, so the finger is now 0.5 away from it, beyond the minimum, and
    // the trail goes half of that, to 0.25.
    g.Move(start + Vector3(0.0f, 0.0f, 0.5f));
    ExpectNear(trail->Transform().Position(), start + Vector3(0.0f, 0.0f, 0.25f), "the trail follows half-way");
    EXPECT_EQ(trail->TrailRenderer()->PositionCount(), 2);
    g.Up(start + Vector3(0.0f, 0.0f, 0.5f));

    EXPECT_FALSE(g.Level().IsResetSimulationAvailable()) << "two recorded points are no route";
    EXPECT_TRUE(g.Boat()->IsOnTheStartPoint());
    EXPECT_FALSE(g.SwimmerAt(0)->IsActive());
    EXPECT_EQ(trail->TrailRenderer()->PositionCount(), 2) << "the short drawing stays on screen";
}

TEST(PathDrawing, DragsThatBeginOffTheStartPointDrawNothing) {
    GameTestWorld g({.levels = {QuietLevel()}});
    g.TapToPlay();
    g.Step();
    // Eight units would be long enough for a route, so only the place where the finger went down,
    // three units beside the start, can explain why nothing is drawn.
    g.Drag(Line({3.0f, 0.0f, -6.0f}, {3.0f, 0.0f, 2.0f}, 0.5f));
    EXPECT_EQ(g.Level().MainTrail()->TrailRenderer()->PositionCount(), 0);
    EXPECT_FALSE(g.Level().IsResetSimulationAvailable());
}

TEST(PathDrawing, TheBoatAwayFromTheStartIgnoresTouchesTheMarkerResetsTheRun) {
    GameTestWorld g({.levels = {QuietLevel()}});
    g.PlayRoute({{0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, -3.0f}});
    // The three-unit route is used up while the swimmer still waits, so the boat rests at its end
    // with the run still open.
    ASSERT_TRUE(g.RunUntil([&] { return !g.Boat()->IsMovementActive(); }, 2.0f));
    const Vector3 restingAt = g.Boat()->transform().Position();
    // The boat must lie clear of the start marker, or the touch below could land on the marker and
    // reset the run.
    ASSERT_GT(Vector3::Distance(restingAt, QuietLevel().StartPoint()), 2.0f);

    g.Drag(Line(restingAt, restingAt + Vector3(2.0f, 0.0f, 3.0f), 0.5f));
    EXPECT_EQ(g.Boat()->transform().Position(), restingAt) << "the boat away from its start cannot begin a route";
    EXPECT_TRUE(g.Level().IsResetSimulationAvailable()) << "the run was not reset";

    // The press alone resets the run; the checks come before the finger lifts.
    g.Down(QuietLevel().StartPoint());
    EXPECT_TRUE(g.Boat()->IsOnTheStartPoint());
    EXPECT_EQ(g.Boat()->transform().Position(), QuietLevel().StartPoint());
    EXPECT_FALSE(g.Level().IsResetSimulationAvailable());
    EXPECT_FALSE(g.SwimmerAt(0)->IsActive());
    g.Up(QuietLevel().StartPoint());
}

TEST(PathDrawing, UndoWithoutARunOnlyClearsThePickedCoins) {
    GameTestWorld g({.levels = {QuietLevel()}});
    g.TapToPlay();
    g.Step();
    // Counts three coins by a direct call, so there is something to clear although no run has
    // started.
    LevelController::OnCurrencyPicked(Platform::TemplateCore::CurrencyType::Coins, 3);
    g.Level().Undo();
    EXPECT_EQ(LevelController::CoinsPickedAmount(), 0);
    EXPECT_TRUE(g.Boat()->IsOnTheStartPoint());
    EXPECT_TRUE(g.Level().IsInputActive());
}

TEST(PathDrawing, UndoDuringARunResetsItAndKeepsTheSeeThroughCopy) {
    GameTestWorld g({.levels = {QuietLevel()}});
    g.Run(0.1f);
    g.PlayRoute(Line({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, 1.0f}));
    // The coin is two units along a seven-unit route, so the boat is still sailing when the undo
    // comes.
    ASSERT_TRUE(g.RunUntil([&] { return LevelController::CoinsPickedAmount() == 1; }, 2.0f)) << "the hull picks the coin";
    // Read before the undo, as the number the see-through copy must still have afterwards while
    // the main trail drops to zero.
    const int copied = g.Level().SecondTrail()->TrailRenderer()->PositionCount();
    ASSERT_GT(copied, 2);

    g.Level().Undo();
    EXPECT_EQ(LevelController::CoinsPickedAmount(), 0);
    EXPECT_TRUE(g.Boat()->IsOnTheStartPoint());
    EXPECT_FALSE(g.Boat()->IsMovementActive());
    EXPECT_EQ(g.Boat()->transform().Position(), QuietLevel().StartPoint());
    EXPECT_FALSE(g.SwimmerAt(0)->IsActive());
    EXPECT_FALSE(g.Level().IsResetSimulationAvailable());
    CollectableBehavior* coin = g.Active<CollectableBehavior>().at(0);
    EXPECT_TRUE(coin->Available()) << "the picked coin is back";
    EXPECT_EQ(g.Level().MainTrail()->TrailRenderer()->PositionCount(), 0);
    EXPECT_EQ(g.Level().MainTrail()->Transform().Position(), QuietLevel().StartPoint());
    EXPECT_EQ(g.Level().SecondTrail()->TrailRenderer()->PositionCount(), copied);
}

}  // namespace
}  // namespace CoveRunTesting
