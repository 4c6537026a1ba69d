// What a drawn route and an obstacle's route line look like before they reach the screen: the
// trail's width and colour along the route, and the dashes of a route line.
#include "Platform/Render/RibbonGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Platform::Render {
namespace {

using Engine::Color;
using Engine::Vector2;

TEST(RibbonGeometryTest, TrailWidthAndColourFollowTheDistanceAlongTheRoute) {
    // Unevenly spaced points: the value at a point follows the distance walked, not its index.
    const std::vector<Vector2> pts = {{0, 0}, {1, 0}, {2, 0}, {10, 0}};
    const auto ribbon = RibbonGeometry::Trail(pts, 0.2f, 1.0f, Color{1, 0, 0, 1}, Color{0, 0, 1, 0.5f});
    ASSERT_EQ(ribbon.size(), pts.size());
    // The route is 10 long and its points lie at 0, 1, 2 and 10. By index the middle shares would
    // be 1/3 and 2/3. At the third point the share 0.2 gives width 0.36 and alpha 0.9.
    const float expectedShare[] = {0.0f, 0.1f, 0.2f, 1.0f};
    for (std::size_t i = 0; i < ribbon.size(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        const float t = expectedShare[i];
        EXPECT_EQ(ribbon[i].position, pts[i]);
        EXPECT_NEAR(ribbon[i].width, 0.2f + 0.8f * t, 1e-5);
        EXPECT_NEAR(ribbon[i].colour.r, 1.0f - t, 1e-5);
        EXPECT_NEAR(ribbon[i].colour.b, t, 1e-5);
        EXPECT_NEAR(ribbon[i].colour.a, 1.0f - 0.5f * t, 1e-5);
    }
}

TEST(RibbonGeometryTest, TrailOnOneSpotTakesTheStartValues) {
    // This route has no length, so a share of the distance would be zero divided by zero. The
    // comparisons below would also fail on a NaN.
    const auto ribbon = RibbonGeometry::Trail({{3, 3}, {3, 3}}, 0.4f, 2.0f, Color{1, 1, 1, 1}, Color{0, 0, 0, 1});
    ASSERT_EQ(ribbon.size(), 2u);
    for (const auto& p : ribbon) {
        EXPECT_FLOAT_EQ(p.width, 0.4f);
        EXPECT_FLOAT_EQ(p.colour.r, 1.0f);
    }
}

TEST(RibbonGeometryTest, DashesCutTheLineByLength) {
    struct Case {
        const char* what;
        std::vector<Vector2> points;
        float dash, gap, phase;
        bool loop;
        std::size_t count;
        float firstStart, firstEnd;  // x of the first dash's ends (on lines along x)
    };
    // A phase says how far into the pattern the line begins. With a period of 2, phase 1.5 starts
    // in the gap with 0.5 of it left, so the first dash is 0.5 to 1.5. Phase -0.5 wraps to the
    // same 1.5. Phase 0.5 leaves half a dash, and five more follow from 1.5.
    const Case cases[] = {
        {"whole periods", {{0, 0}, {10, 0}}, 1, 1, 0, false, 5, 0, 1},
        {"a last partial dash", {{0, 0}, {10.5f, 0}}, 1, 1, 0, false, 6, 0, 1},
        {"ends inside a gap", {{0, 0}, {11.5f, 0}}, 1, 1, 0, false, 6, 0, 1},
        {"phase in the gap", {{0, 0}, {10, 0}}, 1, 1, 1.5f, false, 5, 0.5f, 1.5f},
        {"phase inside a dash", {{0, 0}, {10, 0}}, 1, 1, 0.5f, false, 6, 0, 0.5f},
        {"negative phase wraps", {{0, 0}, {10, 0}}, 1, 1, -0.5f, false, 5, 0.5f, 1.5f},
        {"several segments", {{0, 0}, {3, 0}, {6, 0}, {9, 0}}, 2, 1, 0, false, 3, 0, 2},
        {"bad lengths give the whole line", {{0, 0}, {5, 0}}, 0, 1, 0, false, 1, 0, 5},
        {"one point has nothing to dash", {{0, 0}}, 1, 1, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto dashes = RibbonGeometry::Dashes(c.points, c.dash, c.gap, c.phase, c.loop);
        ASSERT_EQ(dashes.size(), c.count);
        // front() must not be called on an empty result, so a case that expects no dashes ends
        // here.
        if (c.count == 0) continue;
        EXPECT_NEAR(dashes.front().front().x, c.firstStart, 1e-4);
        EXPECT_NEAR(dashes.front().back().x, c.firstEnd, 1e-4);
        for (const auto& d : dashes) {
            ASSERT_GE(d.size(), 2u);
            const float len = RibbonGeometry::Length(d);
            // The case with a dash length of 0 returns the whole line, 5 long, so this limit
            // cannot apply to it. For the others it is an upper bound, because the first or last
            // dash may be cut short.
            if (c.dash > 0) {
                EXPECT_LE(len, c.dash + 1e-4);
            }
        }
    }
}

TEST(RibbonGeometryTest, ADashBendsRoundACornerInOnePiece) {
    // The dash uses 1 unit to reach the corner and 0.5 after it. The gap of 10 is longer than the
    // 0.5 that remains, so no second dash starts.
    const auto dashes = RibbonGeometry::Dashes({{0, 0}, {1, 0}, {1, 1}}, 1.5f, 10.0f, 0.0f, false);
    ASSERT_EQ(dashes.size(), 1u);
    // Fatal on purpose: the next check reads the third point.
    ASSERT_EQ(dashes[0].size(), 3u) << "start, the corner, and half way up";
    EXPECT_NEAR(dashes[0][2].y, 0.5f, 1e-5);
    EXPECT_NEAR(RibbonGeometry::Length(dashes[0]), 1.5f, 1e-5);
}

TEST(RibbonGeometryTest, ALoopAlsoDashesItsClosingSide) {
    const std::vector<Vector2> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const auto open = RibbonGeometry::Dashes(square, 1, 1, 0, false);
    const auto closed = RibbonGeometry::Dashes(square, 1, 1, 0, true);
    EXPECT_EQ(open.size(), 6u);    // 12 units of line
    EXPECT_EQ(closed.size(), 8u);  // 16 units
    // The last dash runs down the closing side, from (0, 2) to (0, 1).
    EXPECT_NEAR(closed.back().front().x, 0.0f, 1e-5);
    // The eighth dash starts after seven periods, at 14 units. Three sides take 12, so it begins 2
    // down from (0, 4) and ends 1 further on.
    EXPECT_NEAR(closed.back().front().y, 2.0f, 1e-5);
    EXPECT_NEAR(closed.back().back().y, 1.0f, 1e-5);
}

}  // namespace
}  // namespace Platform::Render
