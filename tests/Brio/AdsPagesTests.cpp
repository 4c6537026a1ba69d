// The pages' rewarded paths against the real AdsManager and the test SDK (no stand-in): a skip
// is paid only after a video watched to its end, and only once.
#include <gtest/gtest.h>

#include "Brio/Scripts/AdsManager.h"
#include "Support/PagesWorld.h"
#include "Platform/Packages/AdsSdk.h"
#include "Platform/Render/OffscreenRenderer.h"
#include "Game/Scripts/UI/UIGameOver.h"
#include "Support/AdsTestWorld.h"

namespace CoveRunTesting::Pages {
namespace {

using Platform::Packages::AdsSdk;

// Brings up the real ad stack in a fresh world and drives it through simulated frames. The SDK
// gets its quick settings first, then the manager is initialized with level-start interstitials,
// and half a second of frames gives the first ads time to load. Both tests choose the auto-close
// mode before calling this, then act through the manager or the game's own buttons and read the
// result from the SDK, the level index or rendered pixels.
void StartAds(PagesWorld& w) {
    w.world.Service<AdsSdk>().ApplySettings(AdsTest::QuickSettings());
    Brio::AdsManager::instance()->Initialize("3f9a1c7e5b2d4e68", "a1b2c3d4e5f60718", "7c0de5f1a9b83e42",
                                             Brio::InterstitialLogicType::OnLevelStart);
    w.Run(0.5f);
}

TEST(AdsPages, GameOverSkipNeedsAWatchedVideo) {
    for (const bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "closed early");
        PagesWorld w({.levels = {FarAwayLevel(0), FarAwayLevel(0)}});
        // The switch is static, so it outlives the world. It is set again for each round and put
        // back to true at the end.
        AdsSdk::SetAutoClose(watch);
        StartAds(w);
        ASSERT_TRUE(Brio::AdsManager::instance()->IsRewardedVideoAdReady());
        w.Lose();
        w.Run(0.5f);
        ASSERT_TRUE(w.Click("SkipLevelButton"));
        auto& sdk = w.world.Service<AdsSdk>();
        // The click only asks for the ad. The show comes some frames later, so the test waits up
        // to one second for it.
        ASSERT_TRUE(w.RunUntil([&] { return sdk.IsShowingFullscreen(); }, 1.0f));
        EXPECT_EQ(sdk.LastCustomData().size(), 16u) << "a one-time token goes with the show";
        if (!watch) {
            // One second into the video the player closes it by hand, before it could end by
            // itself.
            w.Run(1.0f);
            ASSERT_TRUE(w.Click("AdCloseButton"));
        }
        ASSERT_TRUE(w.RunUntil([&] { return !sdk.IsShowingFullscreen(); }, 6.0f));
        w.Run(0.2f);
        EXPECT_EQ(w.LevelIndex(), watch ? 1 : 0);
        ASSERT_TRUE(w.RunUntil([&] { return !w.Shown<Kestrel::UIGameOver>(); }, 1.5f));
        // A late or second payment would move the level index within these six seconds.
        w.Run(6.0f);
        EXPECT_EQ(w.LevelIndex(), watch ? 1 : 0) << "paid once";
        AdsSdk::SetAutoClose(true);
    }
}

// The creatives as a player sees them over the game. The pictures go to a temporary directory,
// or to COVERUN_AD_SCREENSHOTS when set (how docs/screenshots is refreshed).
TEST(AdsPages, TheCreativesAreDrawnOverTheGame) {
    PagesWorld w({.levels = {FarAwayLevel(0)}});
    AdsSdk::SetAutoClose(true);
    StartAds(w);
    const char* env = std::getenv("COVERUN_AD_SCREENSHOTS");
    const std::filesystem::path out = env ? std::filesystem::path(env) : w.DataDir() / "shots";
    std::filesystem::create_directories(out);
    Platform::Render::OffscreenRenderer shot(540, 960);
    ASSERT_TRUE(shot.Ok()) << shot.Error();
    auto& sdk = w.world.Service<AdsSdk>();

    Brio::AdsManager::instance()->ShowBannerAd();
    w.Run(0.2f);
    shot.Render(w.world);
    EXPECT_TRUE(shot.SavePng(out / "ads-banner.png"));
    // x = 270 is the middle of the 540 pixel width, and y = 935 lies 25 pixels from the end of the
    // 960 pixel height. A difference in one colour channel is enough.
    const auto strip = shot.PixelAt(270, 935);
    const auto above = shot.PixelAt(270, 700);
    EXPECT_FALSE(strip.r == above.r && strip.g == above.g && strip.b == above.b) << "the strip is drawn at the bottom";

    Brio::AdsManager::instance()->Invoke("ShowInterstitialAds", 0);
    w.Run(1.5f);
    ASSERT_EQ(sdk.FullscreenFormat(), AdsSdk::Format::Interstitial);
    shot.Render(w.world);
    EXPECT_TRUE(shot.SavePng(out / "ads-interstitial.png"));
    // The interstitial has to close by itself first, because the rewarded show needs the
    // fullscreen slot.
    w.Run(3);

    std::vector<bool> outcomes;
    Brio::AdsManager::instance()->ShowRewardedVideoAdAfterDelay("0123456789ABCDEF", 0.5f, [&](bool ok) { outcomes.push_back(ok); });
    // Of these 2.5 seconds, 0.5 go to the requested delay, and the rest leaves the video on screen
    // for the picture.
    w.Run(2.5f);
    ASSERT_EQ(sdk.FullscreenFormat(), AdsSdk::Format::Rewarded);
    shot.Render(w.world);
    EXPECT_TRUE(shot.SavePng(out / "ads-rewarded.png"));
    w.Run(4);
    // Comparing the whole list also catches a callback that runs twice.
    EXPECT_EQ(outcomes, std::vector<bool>{true});
}

}  // namespace
}  // namespace CoveRunTesting::Pages
