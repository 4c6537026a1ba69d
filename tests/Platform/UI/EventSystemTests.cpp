// Pointer routing as a player meets it: the press goes to what is drawn on top, hidden or
// switched-off UI lets it through, a click needs down and up over the same thing, and buttons
// that cannot be used do nothing yet still keep the press from the page behind them.
#include "Platform/UI/EventSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/Engine/Input.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/RectMask.h"
#include "Platform/UI/ScrollRect.h"
#include "Platform/UI/Text.h"
#include "UITestScene.h"

namespace Platform::UI {
namespace {

using Engine::GameObject;
using Engine::Input;
using Engine::Vector2;
using Testing::kCentre;
using Testing::PointerRecorder;
using Testing::UITestScene;
using Log = std::vector<std::string>;

TEST(EventSystemTest, PressGoesToTheElementDrawnOnTop) {
    {
        SCOPED_TRACE("higher sorting order wins, whatever the creation order");
        UITestScene scene;
        Log log;
        // The higher canvas is created first, so a rule that went by creation order alone would
        // pick LowPanel and fail here.
        auto* high = scene.MakeCanvas("High", 10);
        auto* low = scene.MakeCanvas("Low", 5);
        scene.MakeElement("HighPanel", high, {400, 400})->AddComponent<PointerRecorder>(&log);
        scene.MakeElement("LowPanel", low, {400, 400})->AddComponent<PointerRecorder>(&log);
        scene.Down(kCentre);
        EXPECT_EQ(log, (Log{"down:HighPanel"}));
        EXPECT_EQ(scene.events->RaycastTopmost(kCentre)->Name(), "HighPanel");
    }
    {
        SCOPED_TRACE("later sibling and deeper child win inside one canvas");
        UITestScene scene;
        Log log;
        auto* canvas = scene.MakeCanvas("Canvas");
        auto* first = scene.MakeElement("First", canvas, {400, 400});
        first->AddComponent<PointerRecorder>(&log);
        auto* second = scene.MakeElement("Second", canvas, {400, 400});
        second->AddComponent<PointerRecorder>(&log);
        scene.MakeElement("SecondChild", second, {100, 100})->AddComponent<PointerRecorder>(&log);
        scene.Down(kCentre);
        // The log holds a single entry: the press went to the child and was not repeated to its
        // parent or to the sibling below.
        EXPECT_EQ(log, (Log{"down:SecondChild"}));
        // Off the child but on both siblings: the later sibling.
        EXPECT_EQ(scene.events->RaycastTopmost(kCentre + Vector2{60, 0})->Name(), "Second");
    }
    {
        SCOPED_TRACE("equal orders: the canvas created later is on top");
        UITestScene scene;
        // These elements have no pointer handlers, so RaycastTopmost finds what is drawn at the
        // point whether or not it reacts to a press.
        scene.MakeElement("Older", scene.MakeCanvas("A"), {400, 400});
        scene.MakeElement("Newer", scene.MakeCanvas("B"), {400, 400});
        EXPECT_EQ(scene.events->RaycastTopmost(kCentre)->Name(), "Newer");
    }
}

// Each case makes one change to the upper canvas or its element and names the element that must
// then receive the whole tap.
struct SkipCase {
    const char* what;
    std::function<void(GameObject* topCanvas, GameObject* top)> change;
    const char* expectedWinner;
};

TEST(EventSystemTest, ElementsThatCannotTakeThePointerLetItThrough) {
    const SkipCase cases[] = {
        {"nothing changed", [](GameObject*, GameObject*) {}, "Top"},
        {"raycaster disabled", [](GameObject* c, GameObject*) { c->GetComponent<GraphicRaycaster>()->SetEnabled(false); }, "Below"},
        {"canvas disabled", [](GameObject* c, GameObject*) { c->GetComponent<Canvas>()->SetEnabled(false); }, "Below"},
        {"object inactive", [](GameObject*, GameObject* t) { t->SetActive(false); }, "Below"},
        {"graphic not a raycast target", [](GameObject*, GameObject* t) { t->GetComponent<Image>()->raycastTarget = false; }, "Below"},
        {"graphic disabled", [](GameObject*, GameObject* t) { t->GetComponent<Image>()->SetEnabled(false); }, "Below"},
        {"group does not block raycasts",
         [](GameObject* c, GameObject*) { c->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, "Below"},
        {"group disabled (no effect)",
         [](GameObject* c, GameObject*) {
             // The setting that lets presses through is made first and the group then switched
             // off, which shows that a disabled group's settings do not count.
             auto* g = c->AddComponent<CanvasGroup>();
             g->blocksRaycasts = false;
             g->SetEnabled(false);
         },
         "Top"},
        // A faded-out overlay still takes taps until its input is switched off.
        {"group alpha 0 but blocking", [](GameObject* c, GameObject*) { c->AddComponent<CanvasGroup>()->alpha = 0; }, "Top"},
        {"scaled to nothing", [](GameObject*, GameObject* t) { t->GetTransform().SetLocalScale({0, 0, 1}); }, "Below"},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.what);
        UITestScene scene;
        Log log;
        auto* topCanvas = scene.MakeCanvas("TopCanvas", 1);
        // Top and Below have the same size and place, so the tap lies over both and only the
        // change decides between them.
        auto* top = scene.MakeElement("Top", topCanvas, {400, 400});
        top->AddComponent<PointerRecorder>(&log);
        scene.MakeElement("Below", scene.MakeCanvas("BottomCanvas", 0), {400, 400})->AddComponent<PointerRecorder>(&log);
        c.change(topCanvas, top);
        scene.Tap(kCentre);
        const std::string w = c.expectedWinner;
        // Comparing the whole log also proves that the losing element saw no part of the tap, not
        // even the release.
        EXPECT_EQ(log, (Log{"down:" + w, "up:" + w, "click:" + w}));
    }
}

TEST(EventSystemTest, RootCanvasWithoutRaycasterTakesNoInput) {
    UITestScene scene;
    Log log;
    // The last argument creates the canvas without a raycaster. The recorder would log a press if
    // one arrived, and the uncaptured pointer leaves the tap to the game.
    scene.MakeElement("Label", scene.MakeCanvas("Hud", 0, false), {400, 400})->AddComponent<PointerRecorder>(&log);
    scene.Tap(kCentre);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(Input::PointerCapturedByUI());
}

// A click is decided at the release by comparing what is under the pointer with what took the
// press; the path between them does not matter. The release itself goes to the pressed element.
TEST(EventSystemTest, ClickNeedsDownAndUpOverTheSameElement) {
    UITestScene scene;
    auto* canvas = scene.MakeCanvas("Canvas");
    int aClicks = 0, bClicks = 0;
    auto* a = scene.MakeElement("ButtonA", canvas, {200, 200}, {-300, 0});  // screen x 70..170
    a->AddComponent<Button>()->onClick += [&] { ++aClicks; };
    auto* b = scene.MakeElement("ButtonB", canvas, {200, 200}, {300, 0});  // screen x 370..470
    b->AddComponent<Button>()->onClick += [&] { ++bClicks; };
    // Layout units are twice as large as screen pixels here: 300 units left of the centre at x 270
    // is 150 pixels, which gives 120. The buttons span y 430 to 530, so y 100 misses both.
    const Vector2 onA{120, 480}, onB{420, 480}, nowhere{270, 100};

    scene.Down(onA);
    scene.Move(onB);
    scene.Up(onB);
    EXPECT_EQ(aClicks + bClicks, 0) << "slid from A to B";
    EXPECT_FALSE(a->GetComponent<Button>()->IsPressed()) << "A got its release although it ended on B";

    // No element took this press, so the release over A has nothing to pair with.
    scene.Down(nowhere);
    scene.Up(onA);
    EXPECT_EQ(aClicks, 0) << "pressed beside A, released on A";

    scene.Down(onA);
    scene.Move(nowhere);
    scene.Move(onA);
    scene.Up(onA);
    EXPECT_EQ(aClicks, 1) << "left A and came back before releasing";

    scene.Tap(onB);
    EXPECT_EQ(bClicks, 1);
    // Only the two completed clicks were journaled; the slide and the press beside A left no line.
    EXPECT_EQ(scene.JournalButtons(), (std::vector<std::string>{"ButtonA", "ButtonB"}));
}

TEST(EventSystemTest, PressAndReleaseInOneFrameStillClick) {
    UITestScene scene;
    int clicks = 0;
    scene.MakeElement("Play", scene.MakeCanvas("Canvas"), {400, 400})->AddComponent<Button>()->onClick += [&] { ++clicks; };
    // Both events are queued before a frame runs, so the system meets them together and must
    // handle the press before the release. The second frame shows that the click is not repeated.
    Input::QueueDown(kCentre);
    Input::QueueUp(kCentre);
    scene.Frame();
    scene.Frame();
    EXPECT_EQ(clicks, 1);
}

TEST(EventSystemTest, ButtonsThatCannotBeUsedDoNotClickButKeepThePressFromThePage) {
    // The two results are independent: a button can refuse the click and still keep the press, so
    // both are checked.
    struct Case {
        const char* what;
        std::function<void(GameObject* button)> change;
        bool clicks;
        bool pageSeesPress;
    };
    const Case cases[] = {
        {"usable button", [](GameObject*) {}, true, false},
        {"not interactable", [](GameObject* b) { b->GetComponent<Button>()->interactable = false; }, false, false},
        {"in a non-interactable group",
         [](GameObject* b) { b->GetTransform().Parent()->gameObject().AddComponent<CanvasGroup>()->interactable = false; },
         false, false},
        // A switched-off button component is no handler at all: the press reaches the page.
        {"button component disabled", [](GameObject* b) { b->GetComponent<Button>()->SetEnabled(false); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UITestScene scene;
        Log log;
        auto* page = scene.MakeCanvas("MainMenu");
        // The recorder is on the canvas, an ancestor of the button. It hears of the press only if
        // the search for a handler climbs past the button.
        page->AddComponent<PointerRecorder>(&log);
        auto* panel = scene.MakeElement("Panel", page, {600, 600});
        auto* button = scene.MakeElement("SoundButton", panel, {200, 200});
        int clicks = 0;
        button->AddComponent<Button>()->onClick += [&] { ++clicks; };
        c.change(button);
        scene.Tap(kCentre);
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
        EXPECT_EQ(scene.JournalButtons().size(), c.clicks ? 1u : 0u);
        // An empty log is the normal result when the button kept the press, so it is tested before
        // front() is called.
        const bool pageSaw = !log.empty() && log.front() == "down:MainMenu";
        EXPECT_EQ(pageSaw, c.pageSeesPress) << (log.empty() ? "" : log.front());
    }
}

TEST(EventSystemTest, PressOnAChildReachesTheInnermostHandlerAndItsReleaseWherever) {
    UITestScene scene;
    Log log;
    auto* page = scene.MakeCanvas("TouchSurface");
    page->AddComponent<PointerRecorder>(&log);
    auto* panel = scene.MakeElement("Panel", page, {600, 600});  // screen 120..420 x 330..630
    auto* label = scene.MakeElement("Label", panel, {300, 100}, {0, 0}, false);
    label->AddComponent<Text>()->text = "TAP TO PLAY";

    // The search for a handler starts at the label and climbs through the panel, which has none
    // either, to the page.
    scene.Down(kCentre);  // on the label, which has no handler of its own
    EXPECT_EQ(log, (Log{"down:TouchSurface"}));
    scene.Move({10, 10});
    // The point is outside the panel's 120 to 420 range, so nothing is under the release. The page
    // is still told, because it was the one pressed.
    scene.Up({10, 10});  // off every element
    EXPECT_EQ(log, (Log{"down:TouchSurface", "up:TouchSurface"})) << "the release reaches the pressed page, no click";

    log.clear();
    scene.Down(kCentre);
    // The label covers about x 195 to 345 and y 455 to 505, so this point is on the panel only.
    // The click still counts because the handlers are compared, not the graphics that were hit.
    scene.Up({130, 340});  // on the panel beside the label: the same page handles it
    EXPECT_EQ(log, (Log{"down:TouchSurface", "up:TouchSurface", "click:TouchSurface"}));
}

TEST(EventSystemTest, PressOnUIMarksThePointerCapturedUntilItIsReleased) {
    UITestScene scene;
    scene.MakeElement("Button", scene.MakeCanvas("Canvas"), {200, 200})->AddComponent<Button>();
    scene.Down(kCentre);
    EXPECT_TRUE(Input::PointerCapturedByUI());
    EXPECT_TRUE(scene.events->PressOnUI());
    // The button is 100 pixels wide, so 300 pixels to the side is far off it. Capture follows
    // where the press began, not where the pointer is.
    scene.Move(kCentre + Vector2{300, 0});
    EXPECT_TRUE(Input::PointerCapturedByUI()) << "still the UI's press while held";
    scene.Up(kCentre + Vector2{300, 0});
    // The flag is read one frame after the release, so the test does not demand that it clears
    // within the release frame itself.
    scene.Frame();
    EXPECT_FALSE(Input::PointerCapturedByUI());

    // A press on the sea is the game's.
    scene.Down({50, 900});
    EXPECT_FALSE(Input::PointerCapturedByUI());
    EXPECT_FALSE(scene.events->PressOnUI());
    scene.Up({50, 900});
}

TEST(EventSystemTest, ButtonTintsWhilePressedAndWhenUnusable) {
    UITestScene scene;
    auto* go = scene.MakeElement("Button", scene.MakeCanvas("Canvas"), {200, 200});
    auto* image = go->GetComponent<Image>();
    // Unequal channels show that the tint multiplies the image's own colour: pressed, red is 1 x
    // 0.784 and green 0.5 x 0.784 = 0.392.
    image->color = {1, 0.5f, 0, 1};
    auto* button = go->AddComponent<Button>();
    scene.Frame();
    // The tint shows in DrawColor alone; color keeps the value set above and serves as the
    // reference after the release.
    EXPECT_EQ(image->DrawColor(), image->color);
    scene.Down(kCentre);
    EXPECT_EQ(button->CurrentState(), Button::SelectionState::Pressed);
    EXPECT_NEAR(image->DrawColor().r, 0.784f, 1e-5);
    EXPECT_NEAR(image->DrawColor().g, 0.392f, 1e-5);
    scene.Up(kCentre);
    EXPECT_EQ(image->DrawColor(), image->color);
    button->interactable = false;
    // The flag is a plain field, so a frame is run to let the button notice the change before its
    // colour is read.
    scene.Frame();
    EXPECT_NEAR(image->DrawColor().a, 0.5f, 1e-5) << "an unusable button looks faded";
}

TEST(EventSystemTest, HandlerThatDestroysThePressedObjectIsSafe) {
    UITestScene scene;
    auto* canvas = scene.MakeCanvas("Canvas");
    auto* go = scene.MakeElement("Close", canvas, {200, 200});
    auto* button = go->AddComponent<Button>();
    int clicks = 0;
    // The click destroys the canvas that holds the button while the event is still being handled,
    // so the system must not rely on the pressed object afterwards. The second tap must find
    // nothing to click. Neither go nor button may be read after the first tap.
    button->onClick += [&] {
        ++clicks;
        GameObject::Destroy(canvas);
    };
    scene.Tap(kCentre);
    scene.Tap(kCentre);
    EXPECT_EQ(clicks, 1);
}

TEST(EventSystemTest, DraggingAScrollViewTakesThePressFromTheButtonInIt) {
    UITestScene scene;
    auto* canvas = scene.MakeCanvas("Canvas");
    auto* view = scene.MakeElement("Scroll", canvas, {600, 800});
    view->AddComponent<RectMask>();
    auto* scroll = view->AddComponent<ScrollRect>();
    auto* content = scene.MakeElement("Content", view, {0, 2000}, {0, 0}, false);
    auto* crt = content->GetComponent<RectTransform>();
    // Anchored across the view's width with a size of 0, the content is as wide as the view.
    // Hanging from the top edge, it is 2000 units high in a view of 800, which leaves 1200 to
    // scroll.
    crt->anchorMin = {0, 1};
    crt->anchorMax = {1, 1};
    crt->pivot = {0.5f, 1};
    scroll->content = crt;
    // The content's middle lies 1000 units below its top, and the top is 400 above the view's
    // centre, so the middle is at -600. An offset of 600 brings the tile back to the centre.
    auto* tile = scene.MakeElement("Tile", content, {400, 200}, {0, 600});  // on the screen centre
    int clicks = 0;
    tile->AddComponent<Button>()->onClick += [&] { ++clicks; };

    scene.Down(kCentre);
    EXPECT_TRUE(tile->GetComponent<Button>()->IsPressed());
    // Moving 30 pixels is enough to start a drag, and the scroll view then takes over the press
    // that the tile had received.
    scene.Move(kCentre + Vector2{0, -30});
    EXPECT_TRUE(scene.events->Dragging());
    EXPECT_FALSE(tile->GetComponent<Button>()->IsPressed()) << "the drag released the tile";
    // Back at the start, the pointer is over the tile again with no distance left, so only the
    // remembered drag can prevent the click.
    scene.Move(kCentre);
    scene.Up(kCentre);
    EXPECT_EQ(clicks, 0) << "a scroll gesture is not a tap, even when it ends where it began";

    scene.Down(kCentre);
    scene.Move(kCentre + Vector2{0, -4});  // a trembling finger stays below the threshold
    scene.Up(kCentre + Vector2{0, -4});
    EXPECT_EQ(clicks, 1);
}

TEST(EventSystemTest, SwitchedOffSystemRoutesNothing) {
    UITestScene scene;
    int clicks = 0;
    scene.MakeElement("Play", scene.MakeCanvas("Canvas"), {400, 400})->AddComponent<Button>()->onClick += [&] { ++clicks; };
    // The switch stops both delivery and capture, so a tap made meanwhile stays with the game. The
    // later tap shows that the ignored one leaves nothing behind that would block or add a click.
    scene.events->enabled = false;
    scene.Tap(kCentre);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(Input::PointerCapturedByUI());
    scene.events->enabled = true;
    scene.Tap(kCentre);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace Platform::UI
