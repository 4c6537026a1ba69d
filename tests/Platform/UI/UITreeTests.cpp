// What the renderer is handed: elements back to front, with the opacity of their canvas
// groups, their clip and their scale already worked out.
#include "Platform/UI/UITree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/RectMask.h"
#include "Platform/UI/Text.h"
#include "UITestScene.h"

namespace Platform::UI {
namespace {

using Engine::GameObject;
using Testing::UITestScene;

// Checks the flat list that UITree::Collect builds from a world: its order, and the alpha,
// interactable flag, clip and pixel scale of its entries. Each test builds a small tree through
// UITestScene, collects it and compares the result, collecting again after a change to the tree.
// ElementOf finds an entry by its object; for an object that is not listed it records a failure
// and returns the first entry, so it needs a list with at least one element. The reference it
// returns lives only as long as that list.
const UIElement& ElementOf(const std::vector<UIElement>& elements, const GameObject* go) {
    for (const UIElement& e : elements) {
        if (e.object == go) return e;
    }
    ADD_FAILURE() << "not in the tree: " << go->Name();
    return elements.front();
}

TEST(UITreeTest, DrawOrderIsCanvasOrderThenTreeOrder) {
    UITestScene scene;
    auto* popup = scene.MakeCanvas("Popup", 3);
    auto* hud = scene.MakeCanvas("Hud", -1);
    auto* hidden = scene.MakeCanvas("Hidden", 0);
    // Disabling the Canvas must drop its children too: neither Hidden nor Ghost is in the expected
    // list.
    hidden->GetComponent<Canvas>()->SetEnabled(false);
    scene.MakeElement("Ghost", hidden, {10, 10});
    auto* panel = scene.MakeElement("Panel", popup, {10, 10});
    scene.MakeElement("PanelTitle", panel, {10, 10});
    scene.MakeElement("Close", popup, {10, 10});
    scene.MakeElement("Coins", hud, {10, 10});

    std::vector<std::string> names;
    for (const UIElement& e : UITree::Collect(scene.world)) names.push_back(e.object->Name());
    // Hud's -1 sorts before Popup's 3 although Popup was created first. Within a canvas the walk
    // is depth first, so PanelTitle, a child of Panel, comes before Close.
    EXPECT_EQ(names, (std::vector<std::string>{"Hud", "Coins", "Popup", "Panel", "PanelTitle", "Close"}));
}

TEST(UITreeTest, NestedGroupsMultiplyAlphaUnlessAGroupIgnoresItsParents) {
    UITestScene scene;
    auto* page = scene.MakeCanvas("Page");
    page->AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* buttons = scene.MakeElement("Buttons", page, {400, 400});
    buttons->AddComponent<CanvasGroup>()->alpha = 0.3f;
    auto* skip = scene.MakeElement("Skip", buttons, {100, 100});
    auto* badge = scene.MakeElement("Badge", skip, {20, 20});
    auto* badgeGroup = badge->AddComponent<CanvasGroup>();
    // Drops both the page's 0.5 and the buttons' 0.3, which leaves the badge with its own 0.8.
    badgeGroup->ignoreParentGroups = true;
    badgeGroup->alpha = 0.8f;
    badgeGroup->interactable = false;

    const auto elements = UITree::Collect(scene.world);
    // 0.5 from the page times 0.3 from the buttons; Skip has no group of its own.
    EXPECT_FLOAT_EQ(ElementOf(elements, skip).alpha, 0.15f);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*skip), 0.15f);
    EXPECT_FLOAT_EQ(ElementOf(elements, badge).alpha, 0.8f);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*badge), 0.8f);
    EXPECT_FALSE(ElementOf(elements, badge).interactable);
    EXPECT_TRUE(ElementOf(elements, skip).interactable);

    buttons->GetComponent<CanvasGroup>()->alpha = 7;  // a tween overshooting does not brighten
    // The 7 counts as 1, so Skip keeps 0.5 x 1 from the page.
    EXPECT_FLOAT_EQ(ElementOf(UITree::Collect(scene.world), skip).alpha, 0.5f);
}

TEST(UITreeTest, ElementsCarryTheirClipAndTheirPixelScale) {
    UITestScene scene;  // 540x960: half a screen pixel per reference pixel
    auto* page = scene.MakeCanvas("Page");
    auto* view = scene.MakeElement("Viewport", page, {400, 200});
    view->AddComponent<RectMask>();
    auto* label = scene.MakeElement("Title", view, {300, 100}, {0, 0}, false);
    label->AddComponent<Text>()->fontSize = 60;
    label->GetTransform().SetLocalScale({1.2f, 1.2f, 1});

    const auto elements = UITree::Collect(scene.world);
    const UIElement& title = ElementOf(elements, label);
    ASSERT_TRUE(title.clip.has_value());
    // The 400x200 view is 200x100 on screen; centred on (270, 480) it starts at 270 - 100 = 170
    // and 480 - 50 = 430.
    Testing::ExpectRectNear(*title.clip, {170, 430, 200, 100}, "clipped to the viewport");
    // The viewport's 0.5 times the label's own scale of 1.2.
    EXPECT_NEAR(title.pixelScale, 0.6f, 1e-6) << "60 px reference text is drawn 36 px tall";
    EXPECT_FALSE(ElementOf(elements, page).clip.has_value());
    EXPECT_EQ(title.graphic, label->GetComponent<Graphic>());
}

}  // namespace
}  // namespace Platform::UI
