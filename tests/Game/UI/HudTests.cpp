// The heads-up display and the small pieces: the level label, the coins panel that hides
// during play, the developer panel, the stand-alone level label and the panel sizes.
#include <gtest/gtest.h>

#include "Support/PagesWorld.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/TemplateCore/TweenManager.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"
#include "Game/Scripts/UI/Main Menu/UIDevPanel.h"
#include "Game/Scripts/UI/Main Menu/UIHelper.h"
#include "Game/Scripts/UI/Main Menu/UILevelNumberText.h"
#include "Game/Scripts/UI/Main Menu/UITouchHandler.h"
#include "Game/Scripts/UI/UIMainMenu.h"
#include "Game/Scripts/UI/UIPersistent.h"

namespace CoveRunTesting::Pages {
namespace {

using Kestrel::CoveRun::UIPersistent;

// Checks what the player reads and touches on the HUD by building a game world, pressing objects
// by name and reading labels, visibility and level index back. Most tests use PagesWorld, where
// game time moves on only as the test steps or runs it, so each check sees the state left by the
// last press or run. The smaller pieces are tested with less around them: the size helper is
// called directly, the touch handler stands alone, and the level label gets a bare engine world
// with only a tween system.
TEST(Hud, TheLevelLabelReadsOneMoreThanTheIndex) {
    for (const auto& [index, label] : std::vector<std::pair<int, std::string>>{{0, "LEVEL 1"}, {41, "LEVEL 42"}}) {
        PagesWorld w({.levelIndex = index});
        EXPECT_EQ(w.FindComponent<Platform::UI::Text>("LevelText")->text, label);
        EXPECT_TRUE(w.IsVisible("LevelText"));
    }
}

TEST(Hud, CoinsShowOnTheMenuAndHideFromTheTapThatStartsTheLevel) {
    // Two levels are supplied so that finishing index 0 leads on to index 1, which the label at
    // the end reads as LEVEL 2.
    PagesWorld w({.levels = {FarAwayLevel(0), FarAwayLevel(0)}, .coins = 37});
    EXPECT_TRUE(w.IsVisible("CoinsPanel"));
    EXPECT_EQ(w.FindComponent<Platform::UI::Text>("CoinsAmount")->text, "37");
    ASSERT_TRUE(w.Click("TapToPlayButton"));
    EXPECT_FALSE(w.IsVisible("CoinsPanel"));
    EXPECT_TRUE(w.IsVisible("LevelText")) << "the label stays during play";
    // The route is submitted directly and the swimmer saved by call, so the win does not depend on
    // drawing or on the boat reaching anyone.
    w.Level().SubmitRoute(SHORT_ROUTE);
    w.Level().Characters().at(0)->Save();
    ASSERT_TRUE(w.RunUntil([&] { return w.Shown<Kestrel::UIComplete>(); }, 4.0f));
    EXPECT_FALSE(w.Shown<UIPersistent>()) << "the complete page has its own balance";
    // The complete page needs time to come in before its backdrop takes a tap.
    w.Run(2.5f);
    ASSERT_TRUE(w.Click("BlackFade"));
    ASSERT_TRUE(w.RunUntil([&] { return w.Shown<Kestrel::UIMainMenu>(); }, 1.5f));
    EXPECT_TRUE(w.IsVisible("CoinsPanel"));
    EXPECT_EQ(w.FindComponent<Platform::UI::Text>("LevelText")->text, "LEVEL 2");
}

TEST(Hud, TheDeveloperPanelJumpsBetweenLevelsWhenTheBuildHasIt) {
    {
        // The inner scope destroys this world before the second one is built with the setting on.
        PagesWorld w;
        EXPECT_FALSE(w.IsVisible("DevNextButton")) << "not in a player's build";
    }
    // The setting must be in place before the world is built. It is cleared straight after, ahead
    // of the first ASSERT, because a failed ASSERT returns early and would leave it set for later
    // tests.
    Platform::Application::BuildSettings::Set("developer_panel", "1");
    PagesWorld w({.levels = {FarAwayLevel(0), FarAwayLevel(0), FarAwayLevel(0)}});
    Platform::Application::BuildSettings::Set("developer_panel", "");
    ASSERT_TRUE(w.Click("DevNextButton"));
    EXPECT_EQ(w.LevelIndex(), 1);
    ASSERT_TRUE(w.Click("DevPrevButton"));
    EXPECT_EQ(w.LevelIndex(), 3) << "back from 1 lands on the number of levels";
    ASSERT_TRUE(w.Click("DevFirstButton"));
    EXPECT_EQ(w.LevelIndex(), 0);
    EXPECT_EQ(w.FindComponent<Platform::UI::Text>("LevelText")->text, "LEVEL 1");
    ASSERT_TRUE(w.Click("DevHideButton"));
    EXPECT_FALSE(w.IsVisible("DevNextButton"));
}

TEST(Hud, PanelSizesByCharacterCount) {
    using Kestrel::CoveRun::UIHelper;
    // Only the width varies. Counts of 6 and -1 are expected to give the same 300 by 115 as 5, so
    // a count beyond the usual ones still yields a size.
    const std::pair<int, Vector2> cases[] = {{0, {200, 115}}, {3, {268, 115}}, {5, {300, 115}}, {6, {300, 115}}, {-1, {300, 115}}};
    for (const auto& [count, size] : cases) EXPECT_EQ(UIHelper::GetPanelSize(count), size) << count << " characters";
}

TEST(Hud, StandAloneLevelLabelPopsAndHidesAtOnceWhenAsked) {
    // Declared before the world, which holds a pointer to it: locals are destroyed in reverse
    // order, so the tween system outlives the world.
    Platform::TemplateCore::TweenManager tweens;
    Platform::Engine::World world;
    world.AddSystem(&tweens);
    // The capture has to exist before the first frame, whose messages are checked below.
    Platform::Engine::LogCapture log;
    GameObject* go = world.CreateObject("LevelNumber");
    go->AddComponent<Platform::UI::RectTransform>();
    auto* text = go->AddComponent<Platform::UI::Text>();
    auto* label = go->AddComponent<Kestrel::UILevelNumberText>();
    world.Frame(FRAME);
    EXPECT_EQ(Kestrel::UILevelNumberText::Instance(), label);
    EXPECT_EQ(text->text, "LEVEL X");
    EXPECT_TRUE(log.Contains("[UI Module] Add level initialization here"));
    EXPECT_TRUE(log.Contains("[UI Module] Subscribe to level changed event here"));

    Kestrel::UILevelNumberText::Show(false);
    EXPECT_TRUE(Kestrel::UILevelNumberText::IsDisplayed());
    for (int i = 0; i < 19; ++i) world.Frame(FRAME);  // 0.32 s: the overshoot
    EXPECT_NEAR(go->GetTransform().LocalScale().x, 1.05f, 0.002f);
    Kestrel::UILevelNumberText::Show(false);  // already shown: nothing restarts
    // No frame has run since the second Show, so this catches a restart that resets the scale at
    // once.
    EXPECT_NEAR(go->GetTransform().LocalScale().x, 1.05f, 0.002f);

    Kestrel::UILevelNumberText::Hide(true);
    // Hide(true) is also checked without a frame in between: flag, scale and text must all have
    // changed inside the call itself.
    EXPECT_FALSE(Kestrel::UILevelNumberText::IsDisplayed());
    EXPECT_EQ(go->GetTransform().LocalScale().x, 0.0f);
    EXPECT_FALSE(text->Enabled());
    go->SetActive(false);
    EXPECT_TRUE(log.Contains("[UI Module] Unsubscribe to level changed event here"));
}

TEST(Hud, TouchHandlerFollowsThePointer) {
    Kestrel::CoveRun::UITouchHandler handler;
    Platform::Engine::LogCapture log;
    handler.OnPointerDown({});
    EXPECT_TRUE(handler.isMouseDown);
    EXPECT_TRUE(log.Contains("[UI Module] On screen touched."));
    handler.OnPointerUp({});
    EXPECT_FALSE(handler.isMouseDown);
}

// In the game as built: the touch surface of the game page notes the finger that draws (and
// the drawing still works), and the stand-alone level label waits on the menu, hidden.
TEST(Hud, TheGameSurfaceNotesTouchesAndTheStandAloneLabelWaitsHidden) {
    PagesWorld w;
    EXPECT_EQ(w.log.Count("[UI Module] Add level initialization here"), 1);
    ASSERT_NE(Kestrel::UILevelNumberText::Instance(), nullptr);
    EXPECT_FALSE(Kestrel::UILevelNumberText::IsDisplayed());
    EXPECT_FALSE(Kestrel::UILevelNumberText::LevelNumberText()->Enabled()) << "nothing shows it, so the player never sees \"LEVEL X\"";

    w.Run(1.0f);
    ASSERT_TRUE(w.Click("TapToPlayButton"));
    // Outlasts the menu's 0.55 s close, so the next press reaches the game page's surface.
    w.Run(0.7f);
    EXPECT_EQ(w.log.Count("[UI Module] On screen touched."), 0) << "the menu's own surface took that tap";
    auto* handler = w.FindComponent<Kestrel::CoveRun::UITouchHandler>("TouchSurface");
    ASSERT_NE(handler, nullptr);
    const Vector3 start = w.Level().CurrentLevel().StartPoint();
    w.Down(start);
    EXPECT_EQ(w.log.Count("[UI Module] On screen touched."), 1);
    EXPECT_TRUE(handler->isMouseDown);
    // Twenty moves of 0.25 carry the finger from the start point to 5.0 ahead, exactly where it is
    // then lifted.
    for (int i = 1; i <= 20; ++i) w.Move(start + Vector3{0, 0, 0.25f * static_cast<float>(i)});
    w.Up(start + Vector3{0, 0, 5.0f});
    EXPECT_FALSE(handler->isMouseDown);
    EXPECT_TRUE(w.Level().IsResetSimulationAvailable()) << "the route was drawn and the run started";
}

}  // namespace
}  // namespace CoveRunTesting::Pages
