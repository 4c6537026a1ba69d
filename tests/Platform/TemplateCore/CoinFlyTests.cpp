// The coin-fly effect: icons burst around the source and land on the target; the callback runs
// once, at the first landing; an unknown cloud is reported by its hash; and a flight cut short
// by its overlay going away calls nothing.
#include <gtest/gtest.h>

#include "Platform/Animator/Animator.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/TemplateCore/FloatingCloud.h"
#include "Platform/TemplateCore/TweenManager.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"

namespace Platform::TemplateCore {
namespace {

// Length of one simulated step, and the unit of the timing tolerance below.
constexpr float kFrame = 1.0f / 60.0f;

// A world with two canvases: an overlay that carries the cloud, and a page that holds the source
// and the target. The members are destroyed in reverse order, so the world goes first, while the
// tween manager it was given a pointer to is still alive.
struct CloudScene {
    TweenManager tweens;
    Engine::World world;
    FloatingCloud* cloud = nullptr;
    UI::RectTransform* from = nullptr;
    UI::RectTransform* to = nullptr;
    CloudScene() {
        world.AddSystem(&tweens);
        Engine::GameObject* overlay = world.CreateObject("CoinFly");
        overlay->AddComponent<UI::RectTransform>();
        overlay->AddComponent<UI::Canvas>();
        cloud = overlay->AddComponent<FloatingCloud>();
        // "Coin" is the only case registered, which leaves "Gem" free to serve as the unknown
        // cloud.
        cloud->RegisterCase({"Coin", "Coin", Engine::Color::White(), {90, 90}, 150.0f, "", ""});
        Engine::GameObject* page = world.CreateObject("Page");
        page->AddComponent<UI::RectTransform>();
        page->AddComponent<UI::Canvas>();
        from = world.CreateObject("Reward", page)->AddComponent<UI::RectTransform>();
        from->anchoredPosition = {0, -200};
        to = world.CreateObject("Balance", page)->AddComponent<UI::RectTransform>();
        to->anchoredPosition = {400, 800};
    }
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest whole frame: 0.2 s is 12 frames, even if the float
        // division gives slightly less than 12.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) world.Frame(kFrame);
    }
};

TEST(CoinFly, TheCallbackRunsOnceWhenTheFirstCoinLands) {
    CloudScene s;
    int arrived = 0;
    double arrivedAt = -1;
    ASSERT_TRUE(FloatingCloud::SpawnCurrency("Coin", s.from, s.to, 15, "", [&] {
        ++arrived;
        arrivedAt = s.world.TimeSeconds();
    }));
    // Still before the first landing, so all 15 icons are out and nothing has been called.
    s.Run(0.2f);
    EXPECT_EQ(s.cloud->ActiveIcons(), 15);
    EXPECT_EQ(arrived, 0);
    s.Run(3.0f);
    EXPECT_EQ(arrived, 1) << "once, however many coins land";
    // No frame ran before the spawn, so the world's clock can be compared directly, with no start
    // time to subtract.
    EXPECT_NEAR(arrivedAt, FloatingCloud::BURST_SECONDS + FloatingCloud::FLY_SECONDS, 2 * kFrame);
    EXPECT_EQ(s.cloud->ActiveIcons(), 0) << "every coin lands";

    // A second flight reuses the icons.
    ASSERT_TRUE(FloatingCloud::SpawnCurrency("Coin", s.from, s.to, 10, "+20", [&] { ++arrived; }));
    s.Run(3.0f);
    EXPECT_EQ(arrived, 2);
    // The second flight needs 10 icons and the first left 15 in the pool, so none is added.
    EXPECT_EQ(s.cloud->PooledIcons(), 15);
}

TEST(CoinFly, AnUnknownCloudIsReportedByItsHashAndCallsNothing) {
    CloudScene s;
    Engine::LogCapture log;
    bool called = false;
    EXPECT_FALSE(FloatingCloud::SpawnCurrency("Gem", s.from, s.to, 5, "", [&] { called = true; }));
    // Running on after the refusal would also expose a callback that came late.
    s.Run(2.0f);
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains("Cloud with hash " + std::to_string(Animator::Animator::StringToHash("Gem")) + " isn't registered!"));
}

TEST(CoinFly, AFlightCutShortByItsOverlayGoingAwayCallsNothing) {
    CloudScene s;
    bool called = false;
    ASSERT_TRUE(FloatingCloud::SpawnCurrency("Coin", s.from, s.to, 20, "", [&] { called = true; }));
    s.Run(0.5f);
    Engine::GameObject::Destroy(&s.cloud->gameObject());
    s.Run(2.0f);
    EXPECT_FALSE(called);
    // No tween may outlive the icons it moves.
    EXPECT_EQ(s.tweens.ActiveCount(), 0u);
    // The static instance is cleared too, so a later spawn cannot reach the destroyed cloud.
    EXPECT_EQ(FloatingCloud::Instance(), nullptr);
}

}  // namespace
}  // namespace Platform::TemplateCore
