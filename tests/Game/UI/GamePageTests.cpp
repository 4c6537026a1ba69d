// The game page while the player draws: the first level's hand, the buttons that fade under
// the finger, undo, and skip for a rewarded video.
#include <gtest/gtest.h>

#include "Support/PagesWorld.h"
#include "Platform/UI/CanvasGroup.h"
#include "Game/Scripts/UI/Main Menu/UISkipLevelButton.h"
#include "Game/Scripts/UI/UIGame.h"
#include "Game/Scripts/UI/UIMainMenu.h"

namespace CoveRunTesting::Pages {
namespace {

using Kestrel::UIGame;

// Undo and skip each carry their own canvas group, so their opacities are read separately and a
// fade reaching just one of them is noticed.
float UndoAlpha(PagesWorld& w) { return w.FindComponent<Platform::UI::CanvasGroup>("UndoButton")->alpha; }
float SkipAlpha(PagesWorld& w) { return w.FindComponent<Platform::UI::CanvasGroup>("SkipButton")->alpha; }

TEST(GamePage, TheHandShowsOnTheFirstLevelOnlyAndADragFromTheStartHidesIt) {
    {
        // The level is the same as in the second half and only the index differs, so the hand
        // depends on the level number and not on the level's content.
        PagesWorld w({.levels = {FarAwayLevel(0)}, .levelIndex = 3});
        ASSERT_TRUE(w.Click("TapToPlayButton"));
        EXPECT_FALSE(w.IsVisible("TutorialHand")) << "no hand after the first level";
    }
    PagesWorld w({.levels = {FarAwayLevel(0)}});
    ASSERT_TRUE(w.Click("TapToPlayButton"));
    w.Run(0.3f);
    EXPECT_TRUE(w.GetPage<UIGame>()->IsTutorialShown());
    EXPECT_TRUE(w.IsVisible("TutorialHand"));
    // The hand rests on the start point (its fingertip on the marker).
    const Vector2 start = w.ScreenOf(w.Level().CurrentLevel().StartPoint());
    const auto hand = w.CentreOf("TutorialHand");
    ASSERT_TRUE(hand.has_value());
    // The fingertip, not the middle of the picture, rests on the marker, so the centre may be off
    // by up to 80 units; only the horizontal distance is compared.
    EXPECT_LT(std::abs(hand->x - start.x), 80.0f);

    w.Down(w.Level().CurrentLevel().StartPoint());
    // The tutorial ends within the press itself, while the picture is given a second to disappear
    // before it is checked.
    EXPECT_FALSE(w.GetPage<UIGame>()->IsTutorialShown()) << "a drag from the start point hides the hand";
    w.Up(w.Level().CurrentLevel().StartPoint());
    w.Run(1.0f);
    EXPECT_FALSE(w.IsVisible("TutorialHand")) << "and it stays hidden until the next show";
}

TEST(GamePage, DrawingFadesTheButtonsAndLiftingBringsThemBackFromWhereTheyWere) {
    PagesWorld w({.levels = {FarAwayLevel(0)}});
    ASSERT_TRUE(w.Click("TapToPlayButton"));
    w.Run(0.6f);
    const Vector3 start = w.Level().CurrentLevel().StartPoint();
    w.Down(start);
    w.Move(start + Vector3(0, 0, 0.5f));
    // The flag turns on with the first movement, long before the buttons reach their final
    // opacity.
    EXPECT_TRUE(w.GetPage<UIGame>()->AreButtonsFaded()) << "faded as soon as the alpha left 1";
    // Nothing but moves happens between the press and the check, so the time for the fade passes
    // in the moves themselves: sixteen in all, about 0.27 s at 60 frames a second, just over the
    // 0.25 s needed.
    for (int i = 2; i <= 16; ++i) w.Move(start + Vector3(0, 0, 0.25f * static_cast<float>(i)));
    EXPECT_NEAR(UndoAlpha(w), 0.3f, 1e-4f) << "0.3 after 0.25 s";
    EXPECT_NEAR(SkipAlpha(w), 0.3f, 1e-4f);

    // Lift, then draw again mid-unfade: the fade goes on from the opacity reached.
    w.Up(start + Vector3(0, 0, 4.0f));
    w.Step(6);  // 0.1 s of the unfade
    const float reached = UndoAlpha(w);
    EXPECT_GT(reached, 0.3f);
    EXPECT_LT(reached, 1.0f);
    // The flag follows the opacity, not the finger: it stays on after the lift until the buttons
    // are fully opaque again.
    EXPECT_TRUE(w.GetPage<UIGame>()->AreButtonsFaded()) << "still faded in the middle of the unfade";
    w.Run(0.3f);
    EXPECT_NEAR(UndoAlpha(w), 1.0f, 1e-4f);
    EXPECT_FALSE(w.GetPage<UIGame>()->AreButtonsFaded());
}

TEST(GamePage, FadedButtonsStillTakeTaps) {
    PagesWorld w({.levels = {FarAwayLevel(0)}});
    ASSERT_TRUE(w.Click("TapToPlayButton"));
    // The fade is started directly, without drawing, and half a second is enough for it to finish,
    // so the tap meets the buttons at their faintest.
    w.GetPage<UIGame>()->FadeButtons();
    w.Run(0.5f);
    ASSERT_TRUE(w.Click("UndoButton"));
    EXPECT_EQ(w.CountButton("UndoButton"), 1);
    EXPECT_EQ(w.CountSounds("buttonSound"), 1);
}

TEST(GamePage, SkipWithNoVideoOnlyClicksAndAWatchedVideoSkipsTheLevel) {
    PagesWorld w({.levels = {FarAwayLevel(0), FarAwayLevel(1)}});
    ASSERT_TRUE(w.Click("TapToPlayButton"));
    w.Run(0.5f);
    ASSERT_TRUE(w.Click("SkipButton"));
    EXPECT_EQ(w.CountSounds("buttonSound"), 1);
    // The wait gives a delayed skip time to show itself before the level number is checked.
    w.Run(1.0f);
    EXPECT_EQ(w.LevelIndex(), 0) << "no video: the player stays in the level";
    EXPECT_TRUE(w.Shown<UIGame>());

    auto video = w.InstallVideo(true);
    ASSERT_TRUE(w.Click("SkipButton"));
    ASSERT_TRUE(w.Click("SkipButton"));
    // Unlike the exits of the end pages, this button is not locked by a pending request, so two
    // taps make two requests, each with its own token.
    EXPECT_EQ(video->requests, 2) << "each tap asks again";
    ASSERT_EQ(video->tokens.size(), 2u);
    EXPECT_EQ(video->tokens[0].size(), 16u) << "a one-time token of the hub's";
    EXPECT_NE(video->tokens[0], video->tokens[1]) << "a fresh token per request";
    video->Finish(false);
    w.Run(0.5f);
    EXPECT_EQ(w.LevelIndex(), 0) << "closed before its reward: the level goes on";
    EXPECT_TRUE(w.Shown<UIGame>());

    ASSERT_TRUE(w.Click("SkipButton"));
    video->Finish(true);
    // The level advances and the menu appears inside the callback. The game page takes a little
    // longer to close, so both are up for a moment and only its closing is awaited.
    EXPECT_EQ(w.LevelIndex(), 1);
    EXPECT_TRUE(w.Shown<Kestrel::UIMainMenu>()) << "the menu comes back with the next level";
    ASSERT_TRUE(w.RunUntil([&] { return !w.Shown<UIGame>(); }, 1.0f));
}

TEST(GamePage, ARewardThatArrivesAfterTheLevelEndedSkipsNothing) {
    PagesWorld w({.levels = {FarAwayLevel(0), FarAwayLevel(0)}});
    auto video = w.InstallVideo(true);
    w.StartRun();
    ASSERT_TRUE(w.Click("SkipButton"));
    // Saving this swimmer wins the level while the video request is still open, so the reward
    // arrives for a level that is already over.
    w.Level().Characters().at(0)->Save();
    ASSERT_TRUE(w.RunUntil([&] { return w.Shown<Kestrel::UIComplete>(); }, 4.0f));
    // The index is read after the win, when it has already moved on; the late reward must leave it
    // there.
    const int index = w.LevelIndex();
    video->Finish(true);
    EXPECT_EQ(w.LevelIndex(), index) << "the won level already advanced the number once";
}

TEST(GamePage, ClosesThreeTenthsOfASecondAfterTheHide) {
    PagesWorld w;
    ASSERT_TRUE(w.Click("TapToPlayButton"));
    ASSERT_TRUE(w.Shown<UIGame>());
    Platform::TemplateCore::UIController::HidePage<UIGame>();
    // No frame runs since the hide request, so this is the exact moment from which the 0.3 s
    // count.
    const double at = w.Now();
    Platform::TemplateCore::UIController::HidePage<UIGame>();  // a second request keeps the first time
    ASSERT_TRUE(w.RunUntil([&] { return !w.Shown<UIGame>(); }, 1.0f));
    // Closing can only be noticed on a frame boundary, so a frame and a half of tolerance is
    // allowed. The single hide event shows that the repeated request did not close the page twice.
    EXPECT_NEAR(w.Now() - at, 0.3, 1.5 * FRAME);
    EXPECT_EQ(w.CountPage("page_hidden", "UIGame"), 1);
}

}  // namespace
}  // namespace CoveRunTesting::Pages
