// The level complete page as a player meets it: the stars and coins earned, continue (paid
// once, whatever the taps), replay (nothing paid), and the multiply flow with its count-up, its
// flying coins and its doubled payment; taps mid-animation, double taps and a window closed
// while the coins fly.
#include <gtest/gtest.h>

#include "Support/PagesWorld.h"
#include "Platform/TemplateCore/FloatingCloud.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Text.h"
#include "Game/Scripts/UI/UIComplete.h"
#include "Game/Scripts/UI/UIGame.h"
#include "Game/Scripts/UI/UIMainMenu.h"
#include "Game/Scripts/UI/UIPersistent.h"

namespace CoveRunTesting::Pages {
namespace {

using Kestrel::UIComplete;
using Platform::TemplateCore::FloatingCloud;

// The label is compared as text, because its form changes: a plain "2" when the page opens, and a
// plus sign in front while the multiplied reward is counted up.
std::string CoinsLabel(PagesWorld& w) { return w.FindComponent<Platform::UI::Text>("CoinsRewardText")->text; }

// One row per star total. One swimmer saved and no coin gives 1 star, three saved gives 2, and
// three saved with two coins picked gives 3.
struct StarsCase {
    int saved;
    int picked;
    int stars;
};

TEST(CompletePage, ShowsTheStarsEarned) {
    const StarsCase cases[] = {{1, 0, 1}, {3, 0, 2}, {3, 2, 3}};
    for (const StarsCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.stars) + " stars");
        // Each case gets a world of its own, so neither stars nor level progress carry over from
        // the case before.
        PagesWorld w;
        w.Win(c.saved, c.picked);
        w.Run(1.0f);
        ASSERT_EQ(w.GetPage<UIComplete>()->StarsAmount(), c.stars);
        // Stars fill from index 0, so with 2 earned Star0 and Star1 must show and Star2 must not;
        // the check covers the missing ones as well.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(w.IsVisible("Star" + std::to_string(i)), i < c.stars) << "star " << i;
    }
}

TEST(CompletePage, ALevelWonWithoutCoinsShowsNeitherCoinsNorMultiply) {
    PagesWorld w({.levels = {FarAwayLevel(0)}});
    // A video is ready here on purpose: the multiply button is then absent because there are no
    // coins to multiply, not for want of a video.
    auto video = w.InstallVideo(true);
    w.Win(3, 0);
    w.Run(1.0f);
    EXPECT_FALSE(w.IsVisible("CoinsReward"));
    EXPECT_FALSE(w.IsVisible("GetX2Button"));
    EXPECT_TRUE(w.IsVisible("ReplayButton"));
}

TEST(CompletePage, MultiplyIsOfferedOnlyWithARewardedVideoLoaded) {
    {
        // The inner block ends this world before the next one is built with a video installed.
        PagesWorld w;
        w.Win(1, 2);
        w.Run(1.0f);
        EXPECT_TRUE(w.IsVisible("CoinsReward"));
        EXPECT_EQ(CoinsLabel(w), "2");
        EXPECT_FALSE(w.IsVisible("GetX2Button")) << "no video, no multiply";
    }
    PagesWorld w;
    auto video = w.InstallVideo(true);
    w.Win(1, 2);
    w.Run(1.0f);
    EXPECT_TRUE(w.IsVisible("GetX2Button"));
}

TEST(CompletePage, TheBackdropContinuesOnlyOnceTheHintHasPoppedIn) {
    // Starting from 10 coins, a win with 2 picked leads to 12. The page still shows 10 because the
    // reward is paid on leaving, not on winning.
    PagesWorld w({.coins = 10});
    w.Win(1, 2);
    const double shownAt = w.Now();
    EXPECT_EQ(w.FindComponent<Platform::UI::Text>("CompleteCoinsAmount")->text, "10") << "the page's own balance";
    // The taps at 2.1 s and 2.35 s lie on either side of the 2.3 s at which the backdrop starts to
    // respond, while the hint is already visible at the first.
    w.RunUntil([&] { return w.Now() - shownAt >= 2.1; }, 3.0f);
    EXPECT_GT(w.ScaleOf("TapToContinueText"), 0.0f) << "the hint is popping";
    // Click reports success here although the page does not react, so the page's state and the
    // coins paid are what tell whether the tap counted.
    ASSERT_TRUE(w.Click("BlackFade"));
    EXPECT_TRUE(w.Shown<UIComplete>()) << "the backdrop takes no tap before 2.3 s";
    EXPECT_EQ(w.CoinsPaid(), 0);

    w.RunUntil([&] { return w.Now() - shownAt >= 2.35; }, 1.0f);
    ASSERT_TRUE(w.Click("BlackFade"));
    ASSERT_TRUE(w.Click("BlackFade"));  // a double tap
    EXPECT_EQ(w.CountButton("BlackFade"), 1) << "the page stops taking taps once an exit is chosen";
    EXPECT_EQ(w.Coins(), 12);
    EXPECT_EQ(w.CoinsPaid(), 2) << "paid once";
    EXPECT_FALSE(w.Shown<Kestrel::UIGame>()) << "the second tap, landing on the menu behind, must not start the level";
    ASSERT_TRUE(w.RunUntil([&] { return !w.Shown<UIComplete>(); }, 1.0f));
    EXPECT_TRUE(w.Shown<Kestrel::UIMainMenu>());
    EXPECT_FALSE(w.Level().IsInputActive()) << "the next level waits behind the menu";
    // The two showings are the one before the level was played and the one after the page was
    // left; a third would mean the double tap had been handled twice.
    EXPECT_EQ(w.CountPage("page_shown", "UIMainMenu"), 2) << "the menu came back once";
    EXPECT_EQ(w.FindComponent<Platform::UI::Text>("CoinsAmount")->text, "12") << "the balance shows the new amount";
    ASSERT_TRUE(w.Click("TapToPlayButton"));
    EXPECT_TRUE(w.Shown<Kestrel::UIGame>()) << "and the menu works once the page has gone";
    EXPECT_EQ(w.LevelIndex(), 1);
    EXPECT_TRUE(Platform::TemplateCore::SaveController::IsSaveRequired());
}

TEST(CompletePage, ReplayPaysNothingAndReloadsTheSameLevelOnceWhateverTheTaps) {
    PagesWorld w({.levels = {FarAwayLevel(2), FarAwayLevel(0)}});
    w.Win(1, 2);
    w.Run(0.8f);
    const int loads = w.Count("level_loaded");
    ASSERT_TRUE(w.Click("ReplayButton"));
    // What this tap lands on does not matter, so its result is ignored. The counts below show that
    // it causes no second load.
    w.Click("ReplayButton");  // a second tap while the page closes
    EXPECT_EQ(w.Count("level_loaded"), loads + 1);
    EXPECT_EQ(w.CountButton("ReplayButton"), 1);
    // Winning has already moved the number on to 1, as the multiply test shows, so replay has to
    // bring it back to 0.
    EXPECT_EQ(w.LevelIndex(), 0);
    EXPECT_EQ(w.CoinsPaid(), 0);
    ASSERT_TRUE(w.RunUntil([&] { return w.Shown<Kestrel::UIMainMenu>(); }, 1.0f));
}

TEST(CompletePage, ATapDuringTheShowClosesThePageWholly) {
    PagesWorld w;
    w.Win(1, 2);
    w.Run(0.45f);  // replay is still popping in, the hint has not come
    ASSERT_GT(w.ScaleOf("ReplayButton"), 0.0f);
    ASSERT_EQ(w.ScaleOf("TapToContinueText"), 0.0f);
    ASSERT_TRUE(w.Click("ReplayButton"));
    ASSERT_TRUE(w.RunUntil([&] { return !w.Shown<UIComplete>(); }, 1.0f));
    w.Run(2.5f);  // past the moment the show would have popped the hint and enabled the backdrop
    auto* page = w.GetPage<UIComplete>();
    // Closing early must also leave the parts in their initial state: hint at zero scale, backdrop
    // off and fill empty, so that the rest of the show does not act on a hidden page.
    EXPECT_FALSE(page->Canvas()->Enabled());
    EXPECT_EQ(w.ScaleOf("TapToContinueText"), 0.0f) << "the hint did not pop back in";
    EXPECT_FALSE(page->blackFade->Enabled());
    EXPECT_EQ(w.FindComponent<Platform::UI::Image>("CompleteInside")->FillAmount(), 0.0f);
    EXPECT_EQ(w.CountPage("page_hidden", "UIComplete"), 1);
}

TEST(CompletePage, MultiplyCountsUpFliesTheCoinsAndPaysTheDoubleOnce) {
    // Seven coins doubled make 14, and with the 5 already owned the balance must end at 19.
    PagesWorld w({.levels = {FarAwayLevel(7)}, .coins = 5});
    auto video = w.InstallVideo(true);
    w.Win(1, 7);
    w.Run(0.8f);
    ASSERT_TRUE(w.Click("GetX2Button"));
    EXPECT_FALSE(w.IsVisible("GetX2Button")) << "the button goes at the tap";
    EXPECT_FALSE(w.Click("GetX2Button"));
    const int loads = w.Count("level_loaded");
    ASSERT_TRUE(w.Click("ReplayButton"));  // replay during the video flow is ignored
    EXPECT_EQ(w.Count("level_loaded"), loads);
    // The index stays at the 1 reached by winning; a replay that went through would have set it
    // back to 0.
    EXPECT_EQ(w.LevelIndex(), 1);
    ASSERT_EQ(video->requests, 1);
    EXPECT_EQ(video->tokens.size(), 1u);
    EXPECT_TRUE(w.Shown<UIComplete>()) << "the page stays during the video";

    video->Finish(true);
    // The count-up starts from zero within the callback itself, before another frame runs.
    EXPECT_EQ(CoinsLabel(w), "+0");
    w.Run(0.3f);
    EXPECT_EQ(CoinsLabel(w), "+14") << "counted up in 0.3 s";
    FloatingCloud* cloud = FloatingCloud::Instance();
    ASSERT_NE(cloud, nullptr);
    // The coins take off once the count-up is over, so one more frame is run before they are
    // counted.
    w.Step();
    EXPECT_EQ(cloud->ActiveIcons(), UIComplete::FLYING_COINS);
    EXPECT_EQ(w.CoinsPaid(), 0) << "nothing paid while the coins fly";

    ASSERT_TRUE(w.RunUntil([&] { return w.CoinsPaid() > 0; }, 4.0f));
    // The balance is read at the moment of payment, while the page is still open, since this is
    // the number the player sees the coins reach.
    EXPECT_EQ(w.FindComponent<Platform::UI::Text>("CompleteCoinsAmount")->text, "19") << "the balance the coins flew to";
    ASSERT_TRUE(w.RunUntil([&] { return !w.Shown<UIComplete>(); }, 4.0f));
    EXPECT_EQ(w.Coins(), 5 + 14);
    EXPECT_EQ(w.CoinsPaid(), 14) << "the doubled reward, once";
    // The cloud outlives the page, and coins may still be landing after it has closed. The checks
    // after this wait show that late landings add no further payment.
    ASSERT_TRUE(w.RunUntil([&] { return cloud->ActiveIcons() == 0; }, 2.0f)) << "every coin lands";
    w.Run(1.0f);
    EXPECT_EQ(w.CoinsPaid(), 14);
    // A single currency event shows that the 14 were paid in one sum and not coin by coin.
    EXPECT_EQ(w.Count("currency"), 1);
}

TEST(CompletePage, AVideoClosedEarlyPaysTheBaseReward) {
    PagesWorld w({.levels = {FarAwayLevel(3)}});
    auto video = w.InstallVideo(true);
    w.Win(1, 3);
    w.Run(0.8f);
    ASSERT_TRUE(w.Click("GetX2Button"));
    video->Finish(false);
    // Without a reward there is no count-up and no flight: the plain 3 coins are paid directly in
    // the callback.
    EXPECT_EQ(w.CoinsPaid(), 3);
    ASSERT_TRUE(w.RunUntil([&] { return w.Shown<Kestrel::UIMainMenu>(); }, 1.5f));
    EXPECT_EQ(w.LevelIndex(), 1);
}

TEST(CompletePage, AVideoGoneBeforeTheTapPaysTheBaseReward) {
    PagesWorld w({.levels = {FarAwayLevel(3)}});
    auto video = w.InstallVideo(true);
    w.Win(1, 3);
    w.Run(0.8f);
    // The video was ready when the page opened, so the button is on offer, but it is gone by the
    // time of the tap. The flow must then pay the base reward at once without requesting anything.
    video->ready = false;
    ASSERT_TRUE(w.Click("GetX2Button"));
    EXPECT_EQ(video->requests, 0);
    EXPECT_EQ(w.CoinsPaid(), 3);
}

TEST(CompletePage, ClosingTheWindowWhileTheCoinsFlyPaysTheDoubleOnce) {
    PagesWorld w({.levels = {FarAwayLevel(4)}});
    auto video = w.InstallVideo(true);
    w.Win(1, 4);
    w.Run(0.8f);
    ASSERT_TRUE(w.Click("GetX2Button"));
    video->Finish(true);
    w.Run(0.4f);  // counted up; the coins are in the air
    ASSERT_GT(FloatingCloud::Instance()->ActiveIcons(), 0);
    ASSERT_EQ(w.CoinsPaid(), 0);

    w.world.PostQuit();
    // The quit is only queued by PostQuit and takes effect here. No frame runs before the next
    // check, so the pending double, 2 x 4 = 8, has to be paid while the event is handled.
    w.world.DeliverApplicationEvents();
    EXPECT_EQ(w.Coins(), 8) << "the earned double is paid before the game closes";
    EXPECT_TRUE(Platform::TemplateCore::SaveController::IsSaveRequired());
    w.Run(2.0f);  // should the game run on, the landing pays nothing more
    // The total must be exactly 8: neither the landing nor the end of the page's flow may pay
    // again.
    EXPECT_EQ(w.CoinsPaid(), 8);
}

TEST(CompletePage, WithoutACoinCloudTheMultiplyFlowStillPays) {
    PagesWorld w({.levels = {FarAwayLevel(2)}});
    auto video = w.InstallVideo(true);
    Platform::Engine::GameObject::Destroy(w.Find("CoinFly"));
    // A step between the destruction and the win lets the page meet a scene in which the cloud is
    // already gone.
    w.Step();
    w.Win(1, 2);
    w.Run(0.8f);
    ASSERT_TRUE(w.Click("GetX2Button"));
    video->Finish(true);
    w.Run(1.0f);
    EXPECT_TRUE(w.log.ContainsFragment("Cloud with hash ")) << "the missing cloud is reported";
    // With no coins to wait for, the doubled 4 must be paid soon after the 0.3 s count-up; a flow
    // that waited for a landing would stay unpaid.
    EXPECT_EQ(w.CoinsPaid(), 4);
}

}  // namespace
}  // namespace CoveRunTesting::Pages
