// The pages' rewarded paths against the real AdsManager and the test SDK (no stand-in): a skip
// is paid only after a video watched to its end, and only once.
#include <gtest/gtest.h>

#include "Brio/Scripts/AdsManager.h"
#include "Game/UI/PagesWorld.h"
#include "Platform/Packages/AdsSdk.h"
#include "UI/UIGameOver.h"
#include "tests/Platform/Packages/AdsTestWorld.h"

namespace CoveRunTesting::Pages {
namespace {

using Platform::Packages::AdsSdk;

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
        AdsSdk::SetAutoClose(watch);
        StartAds(w);
        ASSERT_TRUE(Brio::AdsManager::instance()->IsRewardedVideoAdReady());
        w.Lose();
        w.Run(0.5f);
        ASSERT_TRUE(w.Click("SkipLevelButton"));
        auto& sdk = w.world.Service<AdsSdk>();
        ASSERT_TRUE(w.RunUntil([&] { return sdk.IsShowingFullscreen(); }, 1.0f));
        EXPECT_EQ(sdk.LastCustomData().size(), 16u) << "a one-time token goes with the show";
        if (!watch) {
            w.Run(1.0f);
            ASSERT_TRUE(w.Click("AdCloseButton"));
        }
        ASSERT_TRUE(w.RunUntil([&] { return !sdk.IsShowingFullscreen(); }, 6.0f));
        w.Run(0.2f);
        EXPECT_EQ(w.LevelIndex(), watch ? 1 : 0);
        ASSERT_TRUE(w.RunUntil([&] { return !w.Shown<Kestrel::UIGameOver>(); }, 1.5f));
        w.Run(6.0f);
        EXPECT_EQ(w.LevelIndex(), watch ? 1 : 0) << "paid once";
        AdsSdk::SetAutoClose(true);
    }
}

}  // namespace
}  // namespace CoveRunTesting::Pages
