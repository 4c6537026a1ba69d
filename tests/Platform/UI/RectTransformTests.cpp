// Where a designer's anchors, pivot, position and size put an element on the player's screen,
// at the default window size and at a window wider than the 9:16 reference.
#include "Platform/UI/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Engine/Log.h"
#include "Platform/Engine/Transform.h"
#include "Platform/UI/UITree.h"
#include "UITestScene.h"

namespace Platform::UI {
namespace {

using Engine::Vector2;
using Testing::UITestScene;

const auto ExpectRect = Testing::ExpectRectNear;

struct Layout {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect referenceAt916;  // reference pixels on the 1080x1920 canvas
    Rect screenAt540;     // screen pixels in a 540x960 window (scale 0.5)
    Rect screenAt720;     // screen pixels in a 720x1080 window (scale 0.5625, canvas 1280x1920)
};

const Layout kLayouts[] = {
    {"centred box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100},
     {440, 910, 200, 100}, {220, 455, 100, 50}, {303.75f, 511.875f, 112.5f, 56.25f}},
    {"top-left label", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {300, 120},
     {20, 1770, 300, 120}, {10, 15, 150, 60}, {11.25f, 16.875f, 168.75f, 67.5f}},
    {"full screen with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -80},
     {20, 40, 1040, 1840}, {10, 20, 520, 920}, {11.25f, 22.5f, 697.5f, 1035}},
    {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 50}, {0, 200},
     {0, 50, 1080, 200}, {0, 835, 540, 100}, {0, 939.375f, 720, 112.5f}},
    {"right-edge button", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {100, 100},
     {970, 910, 100, 100}, {485, 455, 50, 50}, {658.125f, 511.875f, 56.25f, 56.25f}},
};

TEST(RectTransformTest, AnchorsPivotAndSizeResolveToReferenceAndScreenPixels) {
    for (const Layout& c : kLayouts) {
        for (const Vector2 viewport : {Vector2{540, 960}, Vector2{720, 1080}}) {
            UITestScene scene(viewport.x, viewport.y);
            auto* canvas = scene.MakeCanvas("Canvas");
            auto* go = scene.MakeElement("Element", canvas, c.sizeDelta);
            auto* rt = go->GetComponent<RectTransform>();
            rt->anchorMin = c.anchorMin;
            rt->anchorMax = c.anchorMax;
            rt->pivot = c.pivot;
            rt->anchoredPosition = c.anchoredPosition;
            const std::string what = std::string(c.name) + " in a " + std::to_string(static_cast<int>(viewport.x)) + " px window";
            if (viewport.x == 540) {
                ExpectRect(rt->ReferenceRect(), c.referenceAt916, what + " (reference)");
                ExpectRect(rt->ScreenRect(), c.screenAt540, what);
            } else {
                ExpectRect(rt->ScreenRect(), c.screenAt720, what);
            }
        }
    }
}

TEST(RectTransformTest, CanvasScalesUniformlyAndSpansTheWholeViewport) {
    UITestScene tall(540, 960);
    EXPECT_FLOAT_EQ(Canvas::Scale(), 0.5f);
    EXPECT_EQ(Canvas::CanvasSize(), (Vector2{1080, 1920}));
    Canvas::SetViewportSize(720, 1080);
    EXPECT_FLOAT_EQ(Canvas::Scale(), 0.5625f);
    EXPECT_NEAR(Canvas::CanvasSize().x, 1280, 1e-3) << "a wider window widens the canvas instead of stretching it";
    EXPECT_NEAR(Canvas::CanvasSize().y, 1920, 1e-3);
    Engine::LogCapture log;
    Canvas::SetViewportSize(0, 960);  // a minimised window reports nothing useful
    EXPECT_TRUE(log.ContainsFragment("Ignoring viewport size"));
    EXPECT_EQ(Canvas::ViewportSize(), (Vector2{720, 1080})) << "the last good size stays";
    const Vector2 back = Canvas::ScreenToReference(Canvas::ReferenceToScreen({100, 200}));
    EXPECT_NEAR(back.x, 100, 1e-3);
    EXPECT_NEAR(back.y, 200, 1e-3);
}

TEST(RectTransformTest, ChildrenResolveInTheirParentAndFollowItsScaleAboutThePivot) {
    UITestScene scene(1080, 1920);
    auto* canvas = scene.MakeCanvas("Canvas");
    auto* panel = scene.MakeElement("Panel", canvas, {400, 400});
    auto* child = scene.MakeElement("Child", panel, {100, 50});
    auto* rt = child->GetComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {10, 10};

    ExpectRect(rt->LayoutRect(), {350, 770, 100, 50}, "child at the panel's bottom-left corner");

    // A pop animation at half size: the child shrinks towards the panel's centre (540, 960).
    panel->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    ExpectRect(rt->LayoutRect(), {350, 770, 100, 50}, "layout is unscaled");
    ExpectRect(rt->ReferenceRect(), {445, 865, 50, 25}, "drawn rect under the half-size panel");

    // The child's own scale works about its own pivot (its bottom-left corner).
    child->GetTransform().SetLocalScale({2, 2, 1});
    ExpectRect(rt->ReferenceRect(), {445, 865, 100, 50}, "child doubled inside the half-size panel");

    // The tree walk the renderer and the pointer use gives the same rect.
    bool seen = false;
    for (const UIElement& e : UITree::Collect(scene.world)) {
        if (e.object != child) continue;
        seen = true;
        ExpectRect(e.screenRect, rt->ScreenRect(), "tree walk");
    }
    EXPECT_TRUE(seen);

    // Scaled to nothing: no area, so it can be neither seen nor pressed.
    panel->GetTransform().SetLocalScale({0, 0, 1});
    EXPECT_TRUE(rt->ScreenRect().Empty());
}

TEST(RectTransformTest, SizeWithCurrentAnchorsAndStretch) {
    UITestScene scene(1080, 1920);
    auto* canvas = scene.MakeCanvas("Canvas");
    auto* panel = scene.MakeElement("Panel", canvas, {400, 400});
    auto* rt = scene.MakeElement("Bar", panel, {0, 0})->GetComponent<RectTransform>();
    rt->anchorMin = {0, 0.5f};
    rt->anchorMax = {1, 0.5f};
    rt->SetSizeWithCurrentAnchors(0, 300);
    rt->SetSizeWithCurrentAnchors(1, 40);
    EXPECT_EQ(rt->sizeDelta, (Vector2{-100, 40}));
    EXPECT_NEAR(rt->LayoutRect().width, 300, 1e-4);
    rt->Stretch();
    ExpectRect(rt->LayoutRect(), {340, 760, 400, 400}, "stretched over the panel");
}

}  // namespace
}  // namespace Platform::UI
