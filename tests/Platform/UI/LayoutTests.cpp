// Lists and rows laid out by layout groups, sized by a content size fitter, and a page's
// content fitted to the display's safe area.
#include "Platform/UI/LayoutGroup.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Platform/UI/ContentSizeFitter.h"
#include "Platform/UI/HorizontalLayoutGroup.h"
#include "Platform/UI/LayoutRebuilder.h"
#include "Platform/UI/SafeArea.h"
#include "Platform/UI/SafeAreaFitter.h"
#include "Platform/UI/VerticalLayoutGroup.h"
#include "UITestScene.h"

namespace Platform::UI {
namespace {

using Engine::GameObject;
using Engine::Vector2;
using Testing::UITestScene;

// Offsets of a child's top-left corner from its parent's top-left corner (reference px, y down).
Vector2 TopLeftOffset(const RectTransform& child, const RectTransform& parent) {
    const Rect c = child.LayoutRect(), p = parent.LayoutRect();
    return {c.XMin() - p.XMin(), p.YMax() - c.YMax()};
}

TEST(LayoutTest, VerticalListStacksActiveChildrenAndFitsItsHeight) {
    UITestScene scene(1080, 1920);
    auto* canvas = scene.MakeCanvas("Canvas");
    auto* list = scene.MakeElement("OtherGamesList", canvas, {600, 0}, {0, 0}, false);
    auto* listRect = list->GetComponent<RectTransform>();
    listRect->pivot = {0.5f, 1};
    auto* group = list->AddComponent<VerticalLayoutGroup>();
    group->padding = {20, 0, 10, 15};
    group->spacing = 5;
    auto* fitter = list->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;

    std::vector<RectTransform*> tiles;
    for (float h : {100.0f, 60.0f, 50.0f, 70.0f}) {
        tiles.push_back(scene.MakeElement("Tile" + std::to_string(tiles.size()), list, {200, h})->GetComponent<RectTransform>());
    }
    tiles[2]->gameObject().SetActive(false);  // hidden tiles take no room

    LayoutRebuilder::ForceRebuildLayoutImmediate(*listRect);

    EXPECT_FLOAT_EQ(listRect->LayoutRect().height, 10 + 100 + 5 + 60 + 5 + 70 + 15);
    EXPECT_EQ(TopLeftOffset(*tiles[0], *listRect), (Vector2{20, 10}));
    EXPECT_EQ(TopLeftOffset(*tiles[1], *listRect), (Vector2{20, 115}));
    EXPECT_EQ(TopLeftOffset(*tiles[3], *listRect), (Vector2{20, 180}));
    EXPECT_FLOAT_EQ(tiles[3]->LayoutRect().width, 200) << "keeps its own width";

    // Centred and stretched across: tiles fill the padded width.
    group->childAlignment = TextAnchor::UpperCenter;
    group->childForceExpandWidth = true;
    LayoutRebuilder::ForceRebuildLayoutImmediate(*listRect);
    EXPECT_FLOAT_EQ(tiles[0]->LayoutRect().width, 580);
    EXPECT_EQ(TopLeftOffset(*tiles[0], *listRect), (Vector2{20, 10}));

    // Removing a tile and adding two: the next rebuild (also each LateUpdate) follows.
    GameObject::Destroy(&tiles[0]->gameObject());
    scene.MakeElement("Extra", list, {200, 40});
    scene.Frame();
    EXPECT_FLOAT_EQ(listRect->LayoutRect().height, 10 + 60 + 5 + 70 + 5 + 40 + 15);
}

TEST(LayoutTest, HorizontalRowCentresItsChildren) {
    UITestScene scene(1080, 1920);
    auto* canvas = scene.MakeCanvas("Canvas");
    auto* row = scene.MakeElement("Row", canvas, {1000, 200}, {0, 0}, false);
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->spacing = 20;
    group->childAlignment = TextAnchor::MiddleCenter;
    std::vector<RectTransform*> buttons;
    for (int i = 0; i < 3; ++i) buttons.push_back(scene.MakeElement("B" + std::to_string(i), row, {100, 80})->GetComponent<RectTransform>());
    Canvas::ForceUpdateCanvases(scene.world);
    const RectTransform& rowRect = *row->GetComponent<RectTransform>();
    // 3 x 100 + 2 x 20 = 340 wide, centred in 1000: starts 330 in; 80 tall, centred in 200.
    EXPECT_EQ(TopLeftOffset(*buttons[0], rowRect), (Vector2{330, 60}));
    EXPECT_EQ(TopLeftOffset(*buttons[1], rowRect), (Vector2{450, 60}));
    EXPECT_EQ(TopLeftOffset(*buttons[2], rowRect), (Vector2{570, 60}));
}

TEST(LayoutTest, SafeAreaFitterKeepsContentOffTheNotchAndFollowsChanges) {
    UITestScene scene(540, 960);
    auto* canvas = scene.MakeCanvas("Canvas");
    auto* content = scene.MakeElement("SafeArea", canvas, {0, 0}, {0, 0}, false);
    auto* rt = content->GetComponent<RectTransform>();
    content->AddComponent<SafeAreaFitter>();
    scene.Frame();
    Testing::ExpectRectNear(rt->ScreenRect(), {0, 0, 540, 960}, "a desktop window is all safe");

    SafeArea::SetInsets({0, 44, 0, 34});
    scene.Frame();
    Testing::ExpectRectNear(rt->ScreenRect(), {0, 44, 540, 882}, "below the notch, above the home bar");

    SafeArea::SetScreenRect({10, -20, 600, 900});  // reported partly outside the window
    EXPECT_EQ(SafeArea::ScreenRect(), (Rect{10, 0, 530, 880}));
    SafeArea::SetInsets({-5, std::numeric_limits<float>::infinity(), 0, 0});  // nonsense from a broken report
    EXPECT_EQ(SafeArea::GetInsets(), (SafeArea::Insets{0, 0, 0, 0}));
    SafeArea::SetInsets({400, 0, 400, 0});
    EXPECT_FALSE(SafeArea::ScreenRect().width < 0) << "never a negative size";
}

}  // namespace
}  // namespace Platform::UI
