// The headless driver's {"click":"ObjectName"}: it may press only what a player could see,
// and the press goes through normal routing.
#include "Platform/UI/UIQuery.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/Engine/Input.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/RectMask.h"
#include "UITestScene.h"

namespace Platform::UI {
namespace {

using Engine::GameObject;
using Engine::Vector2;
using Testing::UITestScene;

TEST(UIQueryTest, FindsOnlyElementsAPlayerCouldSee) {
    struct Case {
        const char* what;
        // Applied once the page is fully built, with no frame run before the queries, so they must
        // reflect the state of the objects at the moment of the call.
        std::function<void(GameObject* page, GameObject* button)> change;
        bool visible;
    };
    const Case cases[] = {
        {"shown", [](GameObject*, GameObject*) {}, true},
        {"object inactive", [](GameObject*, GameObject* b) { b->SetActive(false); }, false},
        {"page inactive", [](GameObject* p, GameObject*) { p->SetActive(false); }, false},
        {"page canvas disabled", [](GameObject* p, GameObject*) { p->GetComponent<Canvas>()->SetEnabled(false); }, false},
        {"faded out by a group", [](GameObject* p, GameObject*) { p->AddComponent<CanvasGroup>()->alpha = 0; }, false},
        {"half faded", [](GameObject* p, GameObject*) { p->AddComponent<CanvasGroup>()->alpha = 0.3f; }, true},
        // Input switched off does not hide it: the press is then simply not taken.
        {"input off", [](GameObject* p, GameObject*) { p->GetComponent<GraphicRaycaster>()->SetEnabled(false); }, true},
        {"scaled to 0 (popped out)", [](GameObject*, GameObject* b) { b->GetTransform().SetLocalScale({0, 0, 1}); }, false},
        {"slid off the screen", [](GameObject*, GameObject* b) { b->GetComponent<RectTransform>()->anchoredPosition = {1500, 0}; }, false},
        {"clipped by its mask", [](GameObject* p, GameObject* b) {
             // The holder reaches 100 above its centre and the moved button covers 250..350 above
             // it, so they no longer overlap. The button is still well within the screen, which
             // leaves the mask as the one reason it is hidden.
             auto* holder = p->GetTransform().Find("Holder");
             holder->gameObject().AddComponent<RectMask>();
             b->GetComponent<RectTransform>()->anchoredPosition = {0, 300};  // above the holder
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UITestScene scene;
        auto* page = scene.MakeCanvas("UIComplete");
        auto* holder = scene.MakeElement("Holder", page, {400, 200}, {0, 0}, false);
        auto* button = scene.MakeElement("ReplayButton", holder, {200, 100});
        c.change(page, button);
        const auto found = UIQuery::FindVisible(scene.world, "ReplayButton");
        // The lookup by name and the check on a known object must give the same answer in each
        // case.
        EXPECT_EQ(found.has_value(), c.visible);
        EXPECT_EQ(UIQuery::IsVisible(scene.world, *button), c.visible);
        // The details are compared for the untouched page alone; the other visible cases only have
        // to be found.
        if (found && c.visible && std::string(c.what) == "shown") {
            EXPECT_EQ(found->object, button);
            EXPECT_EQ(found->screenCenter, Testing::kCentre);
            EXPECT_TRUE(found->raycastable);
        }
    }
}

TEST(UIQueryTest, PartlyVisibleElementIsPressedInItsVisiblePart) {
    UITestScene scene;
    auto* page = scene.MakeCanvas("Page");
    auto* button = scene.MakeElement("Edge", page, {400, 100});
    // The canvas is 1080 wide at scale 0.5, so the button's centre lands on screen x 0 and its 200
    // px span -100..100. Its plain centre would be right on the window's edge; clipping to 0..100
    // first gives 50.
    button->GetComponent<RectTransform>()->anchoredPosition = {-540, 0};  // half off the left edge
    const auto centre = UIQuery::ScreenCenter(scene.world, "Edge");
    ASSERT_TRUE(centre.has_value());
    EXPECT_FLOAT_EQ(centre->x, 50) << "middle of the 0..100 px that are on screen";
}

TEST(UIQueryTest, TopmostOfSameNamedElementsIsPressedThroughRouting) {
    UITestScene scene;
    auto* menu = scene.MakeCanvas("MainMenu", 0);
    auto* popup = scene.MakeCanvas("Popup", 10);
    int menuClicks = 0, popupClicks = 0;
    // The two buttons share a name but lie 800 reference px apart, so neither covers the other.
    // The choice between them has to come from the canvases, 0 against 10.
    scene.MakeElement("CloseButton", menu, {200, 200}, {0, 400})->AddComponent<Button>()->onClick += [&] { ++menuClicks; };
    scene.MakeElement("CloseButton", popup, {200, 200}, {0, -400})->AddComponent<Button>()->onClick += [&] { ++popupClicks; };

    const auto found = UIQuery::ScreenCenter(scene.world, "CloseButton");
    ASSERT_TRUE(found.has_value());
    // The popup's button sits 400 reference px below the centre, which is 200 screen px: 480 + 200
    // = 680 with y down. The menu's button would give 280.
    EXPECT_EQ(*found, (Vector2{270, 680}));
    scene.Tap(*found);
    EXPECT_EQ(popupClicks, 1);
    EXPECT_EQ(menuClicks, 0);
    // The journal holds just the name, which both buttons share, so the click counters above are
    // what tell them apart.
    EXPECT_EQ(scene.JournalButtons(), (std::vector<std::string>{"CloseButton"}));

    // With the popup's canvas off, the same name must resolve to the menu's button, and the tap
    // must reach it too.
    popup->GetComponent<Canvas>()->SetEnabled(false);
    scene.Tap(*UIQuery::ScreenCenter(scene.world, "CloseButton"));
    EXPECT_EQ(menuClicks, 1);
    // An unknown name gives an empty result and not a default point, so callers have to test it
    // before use.
    EXPECT_FALSE(UIQuery::ScreenCenter(scene.world, "NoSuchButton").has_value());
}

}  // namespace
}  // namespace Platform::UI
