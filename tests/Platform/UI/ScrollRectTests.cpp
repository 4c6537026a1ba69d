// A vertical list in a scroll view, as the on-fire alert uses it: positions stay inside the
// list, a drag moves it under the finger, a flick coasts and stops at the end.
#include "Platform/UI/ScrollRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/UI/RectMask.h"
#include "UITestScene.h"

namespace Platform::UI {
namespace {

using Engine::Vector2;
using Testing::kCentre;
using Testing::UITestScene;

// A 600x800 viewport in the middle of the screen (screen 120..420 x 280..680) over a list
// `contentHeight` reference pixels tall, hanging from the viewport's top.
struct ListScene {
    explicit ListScene(float contentHeight) {
        auto* canvas = scene.MakeCanvas("Canvas");
        auto* view = scene.MakeElement("Scroll", canvas, {600, 800});
        view->AddComponent<RectMask>();
        scroll = view->AddComponent<ScrollRect>();
        content = scene.MakeElement("Content", view, {0, contentHeight}, {0, 0}, false)->GetComponent<RectTransform>();
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        scroll->content = content;
        scene.Frame();
    }
    UITestScene scene;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
};

TEST(ScrollRectTest, NormalizedPositionIsClampedToTheList) {
    ListScene list(2000);  // 1200 reference pixels hidden
    EXPECT_FLOAT_EQ(list.scroll->VerticalNormalizedPosition(), 1.0f) << "starts at the top";

    struct Case {
        float set, expected, contentY;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1200.0f},
        {0.25f, 0.25f, 900.0f},
        {1.5f, 1.0f, 0.0f},
        {-3.0f, 0.0f, 1200.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, 1200.0f},
    };
    for (const Case& c : cases) {
        list.scroll->SetVerticalNormalizedPosition(c.set);
        EXPECT_NEAR(list.scroll->VerticalNormalizedPosition(), c.expected, 1e-5) << "set " << c.set;
        EXPECT_NEAR(list.content->anchoredPosition.y, c.contentY, 1e-3) << "set " << c.set;
    }
    EXPECT_FLOAT_EQ(list.scroll->HorizontalNormalizedPosition(), 0.0f) << "as wide as the view";
}

TEST(ScrollRectTest, ListShorterThanTheViewCannotMove) {
    ListScene list(300);
    list.scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(list.content->anchoredPosition.y, 0);
    list.scene.Down(kCentre);
    list.scene.Move(kCentre + Vector2{0, -20});
    list.scene.Move(kCentre + Vector2{0, -120});
    EXPECT_FLOAT_EQ(list.content->anchoredPosition.y, 0) << "stays at the top";
    list.scene.Up(kCentre + Vector2{0, -120});
}

TEST(ScrollRectTest, DragMovesTheListUnderTheFingerWithinItsEnds) {
    ListScene list(2000);
    list.scene.Down(kCentre);
    list.scene.Move(kCentre + Vector2{0, -20});   // drag begins here
    list.scene.Move(kCentre + Vector2{0, -120});  // 100 screen px up = 200 reference px
    EXPECT_NEAR(list.content->anchoredPosition.y, 200, 1e-3);
    EXPECT_NEAR(list.scroll->VerticalNormalizedPosition(), 1 - 200.0f / 1200.0f, 1e-4);
    list.scene.Move(kCentre + Vector2{0, 400});  // far down: the top of the list stops at the top
    EXPECT_NEAR(list.content->anchoredPosition.y, 0, 1e-3);
    list.scene.Move(kCentre + Vector2{0, -2000});  // far up: the bottom stops at the bottom
    EXPECT_NEAR(list.content->anchoredPosition.y, 1200, 1e-3);
    list.scene.Up(kCentre + Vector2{0, -2000});
    EXPECT_FALSE(list.scroll->IsDragging());
}

TEST(ScrollRectTest, FlickCoastsSlowsDownAndStopsAtTheEnd) {
    ListScene list(2000);
    list.scene.Down(kCentre);
    Vector2 p = kCentre;
    for (int i = 0; i < 6; ++i) {
        p = p + Vector2{0, -15};
        list.scene.Move(p);
    }
    list.scene.Up(p);
    const float released = list.content->anchoredPosition.y;
    EXPECT_GT(list.scroll->Velocity().y, 0) << "moving upwards after the flick";

    list.scene.Frame();
    const float v1 = list.scroll->Velocity().y;
    EXPECT_GT(list.content->anchoredPosition.y, released) << "keeps going after release";
    for (int i = 0; i < 30; ++i) list.scene.Frame();
    EXPECT_LT(list.scroll->Velocity().y, v1) << "slows down";

    // A hard flick towards the end stops there without overshooting.
    list.scroll->SetVerticalNormalizedPosition(0.05f);
    list.scene.Down(kCentre);
    p = kCentre;
    for (int i = 0; i < 6; ++i) {
        p = p + Vector2{0, -40};
        list.scene.Move(p);
    }
    list.scene.Up(p);
    for (int i = 0; i < 120; ++i) {
        list.scene.Frame();
        ASSERT_LE(list.content->anchoredPosition.y, 1200 + 1e-3) << "frame " << i;
    }
    EXPECT_NEAR(list.content->anchoredPosition.y, 1200, 1e-3);
    EXPECT_EQ(list.scroll->Velocity().y, 0);

    // Setting a position stops coasting at once (the alert's reset to the top).
    list.scroll->SetVerticalNormalizedPosition(1);
    list.scene.Frame();
    EXPECT_FLOAT_EQ(list.scroll->VerticalNormalizedPosition(), 1.0f);
}

TEST(ScrollRectTest, RowsScrolledOutOfTheViewCannotBePressed) {
    ListScene list(2000);
    // Near the top of the list: screen y 280..330, just inside the viewport.
    auto* row = list.scene.MakeElement("Row", &list.content->gameObject(), {400, 100}, {0, 950});
    list.scene.Frame();
    const Vector2 onRow = row->GetComponent<RectTransform>()->ScreenCenter();
    EXPECT_EQ(list.scene.events->RaycastTopmost(onRow), row);
    list.scroll->SetVerticalNormalizedPosition(0.5f);  // the row is now above the viewport
    const Vector2 rowNow = row->GetComponent<RectTransform>()->ScreenCenter();
    EXPECT_LT(rowNow.y, 280);
    EXPECT_NE(list.scene.events->RaycastTopmost(rowNow), row) << "clipped by the viewport";
}

}  // namespace
}  // namespace Platform::UI
