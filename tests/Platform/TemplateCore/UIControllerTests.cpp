// The page manager's show/hide/closed-callback rules, which the game flow's return to the menu
// depends on.
#include <gtest/gtest.h>

#include "Platform/Engine/Journal.h"
#include "Platform/Engine/World.h"
#include "Platform/TemplateCore/UIController.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/GraphicRaycaster.h"

namespace Platform::TemplateCore {
namespace {

using Engine::GameObject;

// Opens at once; closes only when the test says the animation finished.
struct SlowPage : UIPage {
    // The two counters record how often the controller asked for an animation, so a test can tell
    // a request that was skipped from one that ran.
    int shows = 0, hides = 0;
    void PlayShowAnimation() override {
        ++shows;
        // Reporting the opening inside the call makes a show complete at once, while a hide only
        // counts and leaves the page displayed until FinishHide.
        NotifyOpened();
    }
    void PlayHideAnimation() override { ++hides; }
    void FinishHide() { NotifyClosed(); }
};
// A separate type is enough for a second page, because ShowPage, HidePage and GetPage pick their
// page by type.
struct OtherPage : SlowPage {};

class UIControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* root = GameObject::Create("UI");
        controller = root->AddComponent<UIController>();
        for (int i = 0; i < 2; ++i) {
            GameObject* go = GameObject::Create(i == 0 ? "Slow" : "Other", root);
            go->AddComponent<UI::Canvas>();
            go->AddComponent<UI::GraphicRaycaster>();
            if (i == 0) slow = go->AddComponent<SlowPage>();
            else other = go->AddComponent<OtherPage>();
        }
        controller->Init();
        // The sink goes in after Init, so the journal holds only what the test itself causes. It
        // captures this fixture, so TearDown must remove it before the members are destroyed.
        Engine::Journal::SetSink([this](const nlohmann::ordered_json& l) { journal.push_back(l); });
    }
    void TearDown() override { Engine::Journal::SetSink(nullptr); }

    Engine::World world;
    UIController* controller = nullptr;
    SlowPage* slow = nullptr;
    OtherPage* other = nullptr;
    std::vector<nlohmann::ordered_json> journal;
};

TEST_F(UIControllerTest, ShowSwitchesCanvasAndInputOnOnceAndLeavesADisplayedPageAlone) {
    EXPECT_FALSE(slow->Canvas()->Enabled()) << "pages start hidden";
    UIController::ShowPage<SlowPage>();
    EXPECT_TRUE(slow->IsPageDisplayed());
    EXPECT_TRUE(slow->Canvas()->Enabled());
    EXPECT_TRUE(slow->Raycaster()->Enabled());
    UIController::ShowPage<SlowPage>();
    // The second ShowPage started no animation, and the single journal line below shows that it
    // reported nothing either.
    EXPECT_EQ(slow->shows, 1);
    EXPECT_EQ(UIController::GetPage<OtherPage>(), other);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0]["event"], "page_shown");
    EXPECT_EQ(journal[0]["page"], "SlowPage");
}

TEST_F(UIControllerTest, HideRunsTheLatestCallbackOnlyWhenThePageHasClosed) {
    UIController::ShowPage<SlowPage>();
    int first = 0, second = 0;
    UIController::HidePage<SlowPage>([&] { ++first; });
    EXPECT_FALSE(slow->Raycaster()->Enabled()) << "input goes off before the animation";
    EXPECT_TRUE(slow->Canvas()->Enabled()) << "still drawn while it animates";
    // This arrives while the first hide is still waiting for its animation. Neither callback may
    // run yet, hence the sum of 0 below.
    UIController::HidePage<SlowPage>([&] { ++second; });
    EXPECT_EQ(first + second, 0);
    slow->FinishHide();
    EXPECT_EQ(first, 0) << "a later hide replaces the pending callback";
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(slow->IsPageDisplayed());
    EXPECT_FALSE(slow->Canvas()->Enabled());
    EXPECT_EQ(journal.back()["event"], "page_hidden");
}

TEST_F(UIControllerTest, HidingAPageThatIsNotDisplayedCallsBackAtOnce) {
    int called = 0;
    std::vector<std::string> closedEvents;
    controller->pageClosed.Add([&](UIPage* p, std::type_index) { closedEvents.push_back(p->gameObject().Name()); });
    // The page was never shown, so no animation can end later to trigger the callback; it has to
    // run inside this call.
    UIController::HidePage<OtherPage>([&] { ++called; });
    EXPECT_EQ(called, 1);
    EXPECT_EQ(other->hides, 0);
    UIController::ShowPage<OtherPage>();
    UIController::HidePage<OtherPage>();
    other->FinishHide();
    // There were two hides but one event: the hide of the undisplayed page called back without
    // raising pageClosed, and only the real close raised it.
    EXPECT_EQ(closedEvents, std::vector<std::string>{"Other"});
}

}  // namespace
}  // namespace Platform::TemplateCore
