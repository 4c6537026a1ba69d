// The game over page: retry, skip for a rewarded video, and the taps that must not count twice.
#include <gtest/gtest.h>

#include "Support/PagesWorld.h"
#include "Game/Scripts/UI/UIGame.h"
#include "Game/Scripts/UI/UIGameOver.h"
#include "Game/Scripts/UI/UIMainMenu.h"

namespace CoveRunTesting::Pages {
namespace {

using Kestrel::UIGameOver;

TEST(GameOverPage, SkipWithNoVideoRetriesAtOnceAsNoThanksDoes) {
    // No video is installed, so the skip button has nothing to play and must end the same way as
    // the plain refusal. Running both through one body keeps the two exits from drifting apart.
    for (const char* exit : {"SkipLevelButton", "NoThanksButton"}) {
        SCOPED_TRACE(exit);
        PagesWorld w({.levels = {FarAwayLevel(0), FarAwayLevel(0)}});
        w.Lose();
        w.Run(0.5f);
        // Loads are counted from this point because building the world and losing the level have
        // already caused some.
        const int loads = w.Count("level_loaded");
        ASSERT_TRUE(w.Click(exit));
        w.Click(exit);  // and again while the page closes
        EXPECT_EQ(w.CountSounds("buttonSound"), 1);
        EXPECT_EQ(w.Count("level_loaded"), loads + 1) << "the same level once more";
        EXPECT_EQ(w.LevelIndex(), 0);
        ASSERT_TRUE(w.RunUntil([&] { return !w.Shown<UIGameOver>(); }, 1.5f));
        EXPECT_TRUE(w.Shown<Kestrel::UIMainMenu>());
        EXPECT_FALSE(w.Level().IsInputActive()) << "the second tap fell on the menu behind and must not start the level";
        // If the second tap had gone through to the menu, this count would be 2.
        EXPECT_EQ(w.CountButton("TapToPlayButton"), 1) << "only the tap that started the lost level";
        EXPECT_EQ(w.log.Count("--> ShowInterstitialAdsIfNeeded()"), 1) << "an interstitial occasion follows the retry";
    }
}

TEST(GameOverPage, AWatchedVideoSkipsAndAnUnfinishedOneRetries) {
    for (const bool rewarded : {true, false}) {
        SCOPED_TRACE(rewarded ? "rewarded" : "closed early");
        PagesWorld w({.levels = {FarAwayLevel(0), FarAwayLevel(0)}});
        auto video = w.InstallVideo(true);
        w.Lose();
        w.Run(0.5f);
        ASSERT_TRUE(w.Click("SkipLevelButton"));
        ASSERT_EQ(video->requests, 1);
        // The click lands, but while the answer is pending the page must stay open and the level
        // must not be retried.
        ASSERT_TRUE(w.Click("NoThanksButton"));  // ignored while the video is asked for
        EXPECT_TRUE(w.Shown<UIGameOver>());
        video->Finish(rewarded);
        // If a second reward were accepted, the index would go to 2 instead of 1.
        video->Finish(rewarded);  // a second answer changes nothing
        // The level changes inside the callback, before the page has closed. The index is checked
        // again after closing, so that the hide does not change it a second time.
        EXPECT_EQ(w.LevelIndex(), rewarded ? 1 : 0);
        ASSERT_TRUE(w.RunUntil([&] { return !w.Shown<UIGameOver>(); }, 1.5f));
        EXPECT_TRUE(w.Shown<Kestrel::UIMainMenu>());
        EXPECT_EQ(w.LevelIndex(), rewarded ? 1 : 0);
    }
}

TEST(GameOverPage, TheGamePageLeftUpAfterALossStaysOutOfTheMenusWay) {
    PagesWorld w({.levels = {FarAwayLevel(0)}});
    w.Lose();
    w.Run(0.5f);
    ASSERT_TRUE(w.Click("NoThanksButton"));
    ASSERT_TRUE(w.RunUntil([&] { return !w.Shown<UIGameOver>(); }, 1.5f));
    // Shown tells only that the page is open. Its buttons are checked separately because they are
    // put away while the page itself stays.
    ASSERT_TRUE(w.Shown<Kestrel::UIGame>()) << "the flow leaves the game page up after a loss";
    EXPECT_FALSE(w.IsVisible("SkipButton")) << "but it steps back while the menu is up";
    EXPECT_FALSE(w.IsVisible("UndoButton"));
    ASSERT_TRUE(w.Click("TapToPlayButton"));
    w.Step();
    EXPECT_TRUE(w.IsVisible("SkipButton")) << "and comes back with play";
    // Tapping undo shows that the button works again and is not merely drawn; the count of 1 shows
    // that the tap was handled once.
    EXPECT_TRUE(w.Click("UndoButton"));
    EXPECT_EQ(w.CountButton("UndoButton"), 1);
}

TEST(GameOverPage, TheHintPopsAfterTheSkipButtonAndOnlyThenTheBackdropRetries) {
    PagesWorld w;
    w.Lose();
    const double shownAt = w.Now();
    EXPECT_TRUE(w.GetPage<Kestrel::UIGame>()->IsPageDisplayed()) << "a lost level leaves the game page up";
    // The taps at 2.4 s and 2.65 s bracket the 2.6 s at which the backdrop becomes active. At the
    // first the hint is already growing, so its appearance alone does not open the exit.
    w.RunUntil([&] { return w.Now() - shownAt >= 2.4; }, 3.0f);
    EXPECT_GT(w.ScaleOf("TapToContinueText"), 0.0f);
    ASSERT_TRUE(w.Click("BlackFade"));
    EXPECT_TRUE(w.Shown<UIGameOver>()) << "not before 2.6 s";
    w.RunUntil([&] { return w.Now() - shownAt >= 2.65; }, 1.0f);
    ASSERT_TRUE(w.Click("BlackFade"));
    ASSERT_TRUE(w.RunUntil([&] { return !w.Shown<UIGameOver>(); }, 1.0f));
    // One event only: the early tap must not have started a hide of its own.
    EXPECT_EQ(w.CountPage("page_hidden", "UIGameOver"), 1);
}

}  // namespace
}  // namespace CoveRunTesting::Pages
