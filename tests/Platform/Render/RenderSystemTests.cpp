// What the player sees: a small sea drawn offscreen by the same code as the window, checked at
// known places (water where nothing is, gold at a coin's centre, the route where it was drawn,
// the interface over the world).
#include "Platform/Render/RenderSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Platform/Engine/Log.h"
#include "Platform/Render/OffscreenRenderer.h"
#include "Platform/Render/Palette.h"
#include "Platform/Render/SeaPainter.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/PointerEventData.h"
#include "Support/RenderTestScene.h"

namespace Platform::Render {
namespace {

using Testing::RenderTestScene;
using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;
using Testing::ScreenOf;

// The middle value of each channel over a small patch: thin ripples and glints drawn over the
// water do not move it, a shape that covers the patch does.
Color MedianAround(const OffscreenRenderer& image, Vector2 at, int radius = 4) {
    // With the default radius the patch is 9 by 9, so each vector gets 81 values and the middle
    // one is at index 40. The side is an odd number of pixels for whatever radius is given, so
    // there is one true middle and no averaging of two.
    std::vector<float> r, g, b;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            // The position is cut to whole pixels before the offset is added, so the patch is
            // centred on the pixel that contains the point. Nothing here clamps the coordinates,
            // so choose points at least the radius away from the image's border.
            const Color c = image.PixelAt(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
            r.push_back(c.r);
            g.push_back(c.g);
            b.push_back(c.b);
        }
    }
    auto mid = [](std::vector<float>& v) {
        // A full sort is not needed: nth_element only guarantees that the middle place holds the
        // value a sort would put there. It reorders the vector, which is why the lambda takes it
        // by non-const reference.
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    // The channels are ranked separately, so the result may be a colour that no single pixel has.
    // Alpha is a constant here, not a measurement; a test about opacity has to read PixelAt
    // itself.
    return {mid(r), mid(g), mid(b), 1};
}

// The largest difference of the three colour channels, so a limit on it bounds each channel at
// once. For (0.2, 0.5, 0.9) and (0.25, 0.5, 0.8) it is 0.1. Alpha takes no part.
float Distance(Color a, Color b) { return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}); }

std::string Show(Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " + std::to_string(c.a) + ")";
}

// The expected colour is worked out from the point's share of the viewport's width and height, so
// a sample must be compared with the water at its own place, not with one shared blue.
Color StillWaterAt(Vector2 p) {
    return SeaPainter::StillWater(Palette::Current(), p.x / Testing::kViewportW, p.y / Testing::kViewportH, Testing::kViewportW,
                                  Testing::kViewportH);
}

class RenderSystemTest : public ::testing::Test {
protected:
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper, not
    // the test that called it. Rendering does not advance the scene, so tests call Frame or Run
    // first when a change has to be processed.
    void Render() {
        image.Render(scene.world);
        ASSERT_TRUE(image.Ok()) << image.Error();
    }
    RenderTestScene scene;
    // The literal pixel positions in the tests depend on this size: the centre is (270, 480), and
    // interface layouts come out at half their reference size.
    OffscreenRenderer image{540, 960};
};

TEST_F(RenderSystemTest, EmptySeaIsWaterEverywhereAndFullyOpaque) {
    scene.Run(0.5f);
    Render();
    for (Vector2 p : {ScreenOf(0, 0), ScreenOf(-3, 6), ScreenOf(2.5f, -7)}) {
        const Color got = MedianAround(image, p);
        EXPECT_LT(Distance(got, StillWaterAt(p)), 0.06f) << "at " << p.x << "," << p.y << " got " << Show(got);
        EXPECT_GT(got.b, got.r) << "water is blue";
        // Read from the pixel directly, because MedianAround would report an alpha of 1 for any
        // picture.
        EXPECT_FLOAT_EQ(image.PixelAt(static_cast<int>(p.x), static_cast<int>(p.y)).a, 1.0f);
    }
}

TEST_F(RenderSystemTest, ACoinShowsGoldAtItsCentreAndWaterBesideIt) {
    scene.Model("Coin", 2, 3, {0.56f, 0.1f, 0.56f});
    scene.Run(0.2f);
    Render();
    const Color face = Palette::Current().Get("coin.face");
    const Vector2 centre = ScreenOf(2, 3);
    const Color got = MedianAround(image, centre, 2);
    EXPECT_LT(Distance(got, face), 0.25f) << "coin centre " << Show(got) << " vs face " << Show(face);
    // The distance to the face colour is allowed to be large, so this second check is what tells
    // gold from water: red has to lead blue clearly.
    EXPECT_GT(got.r, got.b + 0.3f) << "gold, not water";
    const Vector2 beside = ScreenOf(3.5f, 3);
    EXPECT_LT(Distance(MedianAround(image, beside), StillWaterAt(beside)), 0.06f);
    EXPECT_EQ(image.System()->LastFrame().models, 1);
}

TEST_F(RenderSystemTest, UnknownArtIsDrawnAsAPlaceholderAndReportedOnce) {
    // The capture has to exist before the first render, or the report it is meant to count could
    // be missed.
    Engine::LogCapture log;
    scene.Model("Submarine", 0, 0, {1, 1, 1}, {1, 0, 0, 1});
    scene.Frame();
    Render();
    // The second render is the point of the test: a report made on each draw would be counted
    // twice.
    Render();
    EXPECT_EQ(log.Count("No art named \"Submarine\" in the render library; drawing a placeholder"), 1);
    const Color got = MedianAround(image, ScreenOf(0, 0), 2);
    EXPECT_GT(got.r, got.b) << "the placeholder takes the renderer's colour: " << Show(got);
}

TEST_F(RenderSystemTest, TheTrailIsDrawnWithItsWidthAndColoursAlongTheRoute) {
    // A straight route along x, red at its start and blue at its end, 0.6 units (30 px) wide.
    std::vector<Vector3> route;
    // This gives 21 points from x = -4 to x = 4, a route of 8 units or 400 px.
    for (int i = 0; i <= 20; ++i) route.push_back({-4.0f + 0.4f * static_cast<float>(i), 0, 0});
    TrailRenderer* trail = scene.Trail(route);
    trail->startWidth = trail->endWidth = 0.6f;
    trail->startColor = {1, 0, 0, 1};
    trail->endColor = {0, 0, 1, 1};
    scene.Frame();
    Render();
    // This point is 0.5 of 8 units along, a share of 0.0625, so about 0.94 red and 0.06 blue are
    // expected. The sample near the end mirrors it.
    const Color nearStart = MedianAround(image, ScreenOf(-3.5f, 0), 2);
    const Color nearEnd = MedianAround(image, ScreenOf(3.5f, 0), 2);
    EXPECT_GT(nearStart.r, 0.8f) << Show(nearStart);
    EXPECT_LT(nearStart.b, 0.3f) << Show(nearStart);
    EXPECT_GT(nearEnd.b, 0.8f) << Show(nearEnd);
    EXPECT_LT(nearEnd.r, 0.3f) << Show(nearEnd);
    // Half way, the colour is half way.
    const Color middle = MedianAround(image, ScreenOf(0, 0), 1);
    EXPECT_NEAR(middle.r, middle.b, 0.2f) << Show(middle);
    // 15 px to each side is the edge: solid a little inside it, water a little outside it.
    const Vector2 c = ScreenOf(-1, 0);
    for (float side : {-1.0f, 1.0f}) {
        const Color inside = image.PixelAt(static_cast<int>(c.x), static_cast<int>(c.y + side * 11));
        const Color outside = MedianAround(image, {c.x, c.y + side * 30}, 2);
        // At x = -1 the share is 3/8, giving red 0.625 and blue 0.375. One falls as the other
        // rises, so their sum stays near 1 wherever the ribbon is sampled, while its green stays
        // near 0.
        EXPECT_GT(inside.r + inside.b, 0.9f) << "inside the ribbon " << Show(inside);
        EXPECT_LT(inside.g, 0.2f) << "inside the ribbon " << Show(inside);
        EXPECT_LT(Distance(outside, StillWaterAt({c.x, c.y + side * 30})), 0.12f) << "beyond it " << Show(outside);
    }
    EXPECT_EQ(image.System()->LastFrame().trails, 1);
}

TEST_F(RenderSystemTest, TheSeeThroughCopyOfARouteLetsTheWaterShowThrough) {
    std::vector<Vector3> route;
    for (int i = 0; i <= 10; ++i) route.push_back({-2.0f + 0.4f * static_cast<float>(i), 0, 4});
    scene.Trail(route, "normal");
    std::vector<Vector3> copy;
    for (int i = 0; i <= 10; ++i) copy.push_back({-2.0f + 0.4f * static_cast<float>(i), 0, -4});
    // Both routes have the same shape and differ in the material name and in y. They lie 8 units
    // apart, so neither can colour the other's sample.
    scene.Trail(copy, "transparent");
    scene.Frame();
    Render();
    // Sampled between the dots that march along the route being drawn (one every 35 px).
    const Color solid = image.PixelAt(static_cast<int>(ScreenOf(0, 4).x) + 12, static_cast<int>(ScreenOf(0, 4).y));
    const Vector2 ghostAt = ScreenOf(0, -4) + Vector2{12, 0};
    const Color ghost = image.PixelAt(static_cast<int>(ghostAt.x), static_cast<int>(ghostAt.y));
    const Color water = StillWaterAt(ghostAt);
    EXPECT_GT(solid.r, 0.9f) << "the route being drawn is white " << Show(solid);
    // The two limits work as a pair: a copy that was not drawn would fail this one, and a copy
    // drawn as solid as the original would fail the next.
    EXPECT_GT(ghost.r, water.r + 0.1f) << "the copy shows " << Show(ghost);
    EXPECT_LT(ghost.r, solid.r - 0.15f) << "but the water shows through it " << Show(ghost);
}

TEST_F(RenderSystemTest, ObstacleRoutesAreDashedWithGapsOfWater) {
    // 7 units of route; dashes of 0.32 with gaps of 0.24: 12 whole periods and a short last dash.
    std::vector<Vector3> pts;
    for (int i = 0; i <= 14; ++i) pts.push_back({-3.5f + 0.5f * static_cast<float>(i), 0, -2});
    scene.Route(pts, true, {1, 1, 1, 1});
    scene.Frame();
    Render();
    // One period is 0.56, so twelve take 6.72 of the 7 units. The 0.28 left over is shorter than a
    // dash and becomes the thirteenth.
    EXPECT_EQ(image.System()->LastFrame().routeDashes, 13);
    // Both samples sit in the middle of their piece: 8 px into a 16 px dash, then 6 px into the 12
    // px gap after it. They rely on the first dash starting at the route's first point.
    const Vector2 inDash = ScreenOf(-3.5f + 0.16f, -2);
    const Vector2 inGap = ScreenOf(-3.5f + 0.32f + 0.12f, -2);
    EXPECT_GT(image.PixelAt(static_cast<int>(inDash.x), static_cast<int>(inDash.y)).r, 0.9f);
    EXPECT_LT(Distance(image.PixelAt(static_cast<int>(inGap.x), static_cast<int>(inGap.y)), StillWaterAt(inGap)), 0.15f)
        << "water between dashes";
}

TEST_F(RenderSystemTest, AnimatorStatesShowAsMotion) {
    // A boat that sinks shrinks and fades into the sea; a coin that is picked pops and fades.
    MeshRenderer* boat = scene.Model("Boat", -2, 0, {0.7f, 0.6f, 1.3f});
    Animator::AnimatorDefinition hull;
    hull.State("Idle", 2.0f).State("Sinking", 1.5f, false).AnyState("Sinking", "Sinking");
    auto* boatAnimator = scene.Animate(&boat->gameObject(), hull);
    scene.Frame();
    Render();
    const Vector2 bow = ScreenOf(-2, 0.5f);
    const Color afloat = MedianAround(image, bow, 1);
    // Without this check the last one would prove nothing, since a boat that was never drawn also
    // looks like water.
    EXPECT_GT(Distance(afloat, StillWaterAt(bow)), 0.2f) << "the bow is there " << Show(afloat);
    boatAnimator->SetTrigger("Sinking");
    // Slightly longer than the 1.5 given to the sinking state, so the motion has run to its end
    // when the picture is taken.
    scene.Run(1.6f);
    ASSERT_EQ(boatAnimator->CurrentStateName(), "Sinking");
    Render();
    const Color sunk = MedianAround(image, bow, 1);
    EXPECT_LT(Distance(sunk, StillWaterAt(bow)), 0.12f) << "gone under " << Show(sunk);
}

TEST_F(RenderSystemTest, InterfaceImagesAndTextDrawOverTheWorldWithTheirGroupsAlpha) {
    GameObject* page = scene.Canvas("Page", 10);
    UI::Image* panel = scene.Picture("Panel", page, "", {400, 200}, {0, 400}, {1, 0, 0, 1});
    scene.Label("Title", page, "LEVEL 7", 90, {600, 150}, {0, -300});
    scene.Frame();
    Render();
    // (0, 400) reference px from the centre is 200 px above the screen centre at half scale.
    EXPECT_LT(Distance(image.PixelAt(270, 280), {1, 0, 0, 1}), 0.02f);
    int white = 0;
    // The label's box is centred at y 630 and measures 300 by 75 px, so this window of 240 by 60
    // lies inside it. Counting near-white pixels avoids depending on the exact letter shapes.
    for (int y = 600; y < 660; ++y) {
        for (int x = 150; x < 390; ++x) {
            const Color c = image.PixelAt(x, y);
            white += (c.r > 0.95f && c.g > 0.95f && c.b > 0.95f) ? 1 : 0;
        }
    }
    EXPECT_GT(white, 500) << "the label's letters are drawn";
    EXPECT_EQ(image.System()->LastFrame().texts, 1);

    // The panel hangs under this page and has its own alpha of 1. The same place was red in the
    // first render, so its return to water comes from the group's alpha.
    page->AddComponent<UI::CanvasGroup>()->alpha = 0.0f;
    scene.Frame();
    Render();
    EXPECT_LT(Distance(MedianAround(image, {270, 280}), StillWaterAt({270, 280})), 0.06f) << "a faded page is not drawn";
    (void)panel;
}

TEST_F(RenderSystemTest, AHeldButtonShrinksAndAFilledBarShowsItsShare) {
    GameObject* page = scene.Canvas("Page", 10);
    UI::Image* face = scene.Picture("PlayButton", page, "", {400, 200}, {0, 0}, {0, 1, 0, 1});
    auto* button = face->gameObject().AddComponent<UI::Button>();
    button->targetGraphic = face;
    UI::Image* bar = scene.Picture("Bar", page, "", {400, 40}, {0, -500}, {1, 1, 0, 1});
    bar->type = UI::Image::Type::Filled;
    bar->fillMethod = UI::Image::FillMethod::Horizontal;
    bar->SetFillAmount(0.25f);
    scene.Frame();
    Render();
    // The button spans x 170..370; its edge at 172 is green while it rests.
    EXPECT_GT(image.PixelAt(172, 480).g, 0.9f);
    EXPECT_LT(image.PixelAt(172, 480).r, 0.1f);
    // The bar spans 170..370 at y 730; a quarter of it (to 220) is filled.
    EXPECT_GT(image.PixelAt(190, 730).r, 0.9f);
    EXPECT_LT(Distance(MedianAround(image, {300, 730}, 2), StillWaterAt({300, 730})), 0.06f);

    // The press is only queued here, at the button's centre in screen pixels. The next Frame
    // delivers it, so IsPressed can be asked only after that.
    Engine::Input::QueueDown({270, 480});
    scene.Frame();
    ASSERT_TRUE(button->IsPressed());
    Render();
    // The resting edge is at 170, so this pixel is uncovered once the button is drawn below 98
    // percent of its width: 270 - 100 * 0.98 = 172.
    EXPECT_LT(image.PixelAt(172, 480).g, 0.85f) << "pressed, the button draws smaller";
    // The centre must still be green, which tells a smaller button from one that has disappeared.
    EXPECT_GT(image.PixelAt(270, 480).g, 0.5f);
    // Input is not reached through the scene object, so the pointer is released and the release
    // processed rather than left held down.
    Engine::Input::QueueUp({270, 480});
    scene.Frame();
}

TEST_F(RenderSystemTest, FloatingTimerBarsSitAboveTheirSwimmerAndEmptyFromTheRight) {
    GameObject* timer = scene.At("Timer", 1, 2);
    timer->AddComponent<UI::Canvas>()->sortingOrder = 5;
    // The bar hangs under the timer and the fill under the bar, all at the same world position.
    // The canvas on the timer therefore governs both images.
    GameObject* back = scene.At("Bar", 1, 2, timer);
    auto* backImage = back->AddComponent<UI::Image>();
    backImage->sprite = "TimerBar";
    backImage->color = {0.1f, 0.12f, 0.18f, 1};
    GameObject* fillObject = scene.At("Fill", 1, 2, back);
    auto* fill = fillObject->AddComponent<UI::Image>();
    fill->sprite = "TimerBar";
    fill->color = {0.2f, 0.9f, 0.2f, 1};
    fill->type = UI::Image::Type::Filled;
    fill->fillMethod = UI::Image::FillMethod::Horizontal;
    fill->SetFillAmount(0.5f);
    scene.Frame();
    Render();
    // The bar is 1 unit (50 px) wide around (1, 2): filled on its left half only.
    const Vector2 c = ScreenOf(1, 2);
    // Each half is 25 px wide, so 12 px to either side is about the middle of a half, away from
    // the fill's boundary and the bar's ends.
    const Color left = image.PixelAt(static_cast<int>(c.x - 12), static_cast<int>(c.y));
    const Color right = image.PixelAt(static_cast<int>(c.x + 12), static_cast<int>(c.y));
    EXPECT_GT(left.g, 0.6f) << Show(left);
    EXPECT_LT(right.g, 0.3f) << Show(right);
    EXPECT_EQ(image.System()->LastFrame().worldImages, 2);

    // No Frame runs between this and the render, so the canvas's enabled state has to take effect
    // in the drawing itself.
    timer->GetComponent<UI::Canvas>()->SetEnabled(false);
    Render();
    EXPECT_EQ(image.System()->LastFrame().worldImages, 0) << "a hidden timer is not drawn";
}

TEST_F(RenderSystemTest, ARadialFillShowsOnlyItsSlice) {
    GameObject* page = scene.Canvas("Page", 10);
    UI::Image* pie = scene.Picture("Clock", page, "Circle", {400, 400}, {0, 0}, {1, 0, 0, 1});
    pie->type = UI::Image::Type::Filled;
    pie->fillMethod = UI::Image::FillMethod::Radial360;
    pie->fillOrigin = 2;  // from the top, clockwise: the first quarter is the upper right
    pie->SetFillAmount(0.25f);
    scene.Frame();
    Render();
    // The circle has a radius of 100 px. An offset of 50 both ways is about 71 px from the centre,
    // inside it and midway between the two edges of a quarter slice.
    EXPECT_GT(image.PixelAt(270 + 50, 480 - 50).r, 0.9f) << "upper right is filled";
    for (Vector2 p : {Vector2{270 - 50, 480 - 50}, Vector2{270 - 50, 480 + 50}, Vector2{270 + 50, 480 + 50}}) {
        EXPECT_LT(image.PixelAt(static_cast<int>(p.x), static_cast<int>(p.y)).r, 0.6f) << p.x << "," << p.y;
    }
}

}  // namespace
}  // namespace Platform::Render
