// The loading screen: at least two seconds, then it waits for the game to say it is ready,
// runs the callback and fades out in 0.6 s; while it shows, taps reach nothing behind it.
#include <gtest/gtest.h>

#include <functional>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/World.h"
#include "Platform/TemplateCore/LoadingScreen.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/GraphicRaycaster.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"

namespace Platform::TemplateCore {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Registers a Startup scene that creates the loading screen and a Game scene that counts its
// loads. Input state is static, so it is reset at both ends to keep a queued tap from reaching
// another test.
struct LoadingScene {
    Engine::World world;
    LoadingScreen* screen = nullptr;
    int scenesBuilt = 0;
    std::function<void()> buildGame;  // the game scene's content
    LoadingScene() {
        Engine::Input::Reset();
        // In this viewport the point (270, 480) used for taps is the exact centre.
        UI::Canvas::SetViewportSize(540, 960);
        UI::EventSystem::Install(world);
        world.Scenes().Register("Startup", [this] { screen = Engine::GameObject::Create("LoadingScreen")->AddComponent<LoadingScreen>(); });
        // buildGame is looked up when the scene loads, so a test may set it after construction as
        // long as it does so before LoadScene.
        world.Scenes().Register("Game", [this] {
            ++scenesBuilt;
            if (buildGame) buildGame();
        });
        // Loads at once, so the screen pointer is set before a test uses it.
        world.Scenes().LoadSceneNow("Startup");
        world.Frame(kFrame);
    }
    ~LoadingScene() { Engine::Input::Reset(); }
    void Run(float seconds) {
        // Rounds to whole frames, so Run(kFrame) is exactly one frame.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) {
            Engine::Input::BeginFrame();
            world.Frame(kFrame);
        }
    }
};

TEST(Loading, CoversAtLeastTwoSecondsThenWaitsForReadyThenCallsBackAndFades) {
    LoadingScene s;
    int callbacks = 0;
    double calledAt = -1;
    LoadingScreen::LoadScene("Game", [&] {
        ++callbacks;
        calledAt = s.world.UnscaledTime();
    });
    // No frame has run since LoadScene, so this is still the time of the call.
    const double start = s.world.UnscaledTime();
    EXPECT_TRUE(s.screen->IsShown());
    EXPECT_EQ(s.screen->Message(), "Loading..");
    EXPECT_EQ(s.screen->Alpha(), 1.0f);
    s.Run(0.1f);
    EXPECT_EQ(s.scenesBuilt, 1);
    LoadingScreen::MarkAsReadyToHide();  // the game is ready early: the two seconds still count
    // 1.6 s in all, still under the minimum. The next run takes it to 2.1 s, just past it.
    s.Run(1.5f);
    EXPECT_EQ(callbacks, 0);
    s.Run(0.5f);
    EXPECT_EQ(callbacks, 1);
    EXPECT_NEAR(calledAt - start, LoadingScreen::MINIMUM_DURATION, 2 * kFrame);
    // About 0.4 s into the 0.6 s fade, so the cover is partly transparent. The run after it ends
    // at about 2.8 s, past the end of the fade.
    s.Run(0.3f);
    EXPECT_GT(s.screen->Alpha(), 0.0f);
    EXPECT_LT(s.screen->Alpha(), 1.0f) << "fading";
    s.Run(0.4f);
    EXPECT_FALSE(s.screen->IsShown()) << "gone 0.6 s after the callback";
    EXPECT_EQ(callbacks, 1);
}

TEST(Loading, WaitsForTheGameAndSaysSoAfterTenSeconds) {
    LoadingScene s;
    Engine::LogCapture log;
    int callbacks = 0;
    LoadingScreen::LoadScene("Game", [&] { ++callbacks; });
    s.Run(9.5f);
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(log.ContainsFragment("MarkAsReadyToHide"));
    // 10.5 s in all, which crosses the ten-second mark that 9.5 s had not reached.
    s.Run(1.0f);
    EXPECT_EQ(log.Count("[Loading]: Seems like you forget to call MarkAsReadyToHide method to finish the loading process."), 1);
    EXPECT_TRUE(s.screen->IsShown()) << "and keeps waiting";
    s.Run(5.0f);
    EXPECT_EQ(log.CountContaining("MarkAsReadyToHide"), 1) << "said once";
    LoadingScreen::MarkAsReadyToHide();
    // The minimum is long over by now, so readiness is all the callback was waiting for.
    s.Run(1.0f);
    EXPECT_EQ(callbacks, 1);
}

TEST(Loading, AMissingSceneIsReported) {
    LoadingScene s;
    Engine::LogCapture log;
    bool called = false;
    LoadingScreen::LoadScene("Nowhere", [&] { called = true; });
    // Longer than the two-second minimum, so the callback is not absent merely because it is too
    // early.
    s.Run(3.0f);
    EXPECT_TRUE(log.Contains("[Loading]: First scene is missing!"));
    EXPECT_FALSE(called);
}

TEST(Loading, TapsWhileItShowsReachNothingBehindIt) {
    LoadingScene s;
    int clicks = 0;
    // The menu is up under the cover as soon as the game scene has loaded.
    s.buildGame = [&] {
        Engine::GameObject* page = Engine::GameObject::Create("Menu");
        page->AddComponent<UI::RectTransform>();
        page->AddComponent<UI::Canvas>()->sortingOrder = 20;
        page->AddComponent<UI::GraphicRaycaster>();
        Engine::GameObject* surface = Engine::GameObject::Create("Surface", page);
        surface->AddComponent<UI::RectTransform>()->Stretch();
        surface->AddComponent<UI::Image>();
        surface->AddComponent<UI::Button>()->onClick.Add([&] { ++clicks; });
    };

    LoadingScreen::LoadScene("Game", nullptr);
    LoadingScreen::MarkAsReadyToHide();
    // Press and release fall in separate frames, so that the button sees first one and then the
    // other. Both are at the same point, which the stretched surface covers.
    auto tap = [&] {
        Engine::Input::QueueDown({270, 480});
        s.Run(kFrame);
        Engine::Input::QueueUp({270, 480});
        s.Run(kFrame);
    };
    s.Run(0.2f);
    // Without the surface in place, a count of zero clicks would prove nothing.
    ASSERT_TRUE(s.world.Find("Surface", false));
    tap();
    EXPECT_EQ(clicks, 0) << "the cover takes the tap";
    s.Run(3.0f);
    ASSERT_FALSE(s.screen->IsShown());
    // The same tap now counts, which shows that the cover, and not the page's own setup, kept the
    // first one away.
    tap();
    EXPECT_EQ(clicks, 1) << "once it is gone the page below takes taps";
}

}  // namespace
}  // namespace Platform::TemplateCore
