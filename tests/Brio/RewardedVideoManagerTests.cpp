// RewardedVideoManager with the real AdsManager, the test SDK and the hub bridge: the callback
// runs once in every outcome and "CompleteContent" always gets its input back.
#include <gtest/gtest.h>

#include "Brio/Scripts/AdsManager.h"
#include "Brio/Scripts/AnalyticsManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Brio/Scripts/RewardedVideoManager.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/UI/CanvasGroup.h"
#include "Support/AdsTestWorld.h"

namespace Brio {
namespace {

using AdsTest::AdsTestWorld;
using AdsTest::QuickSettings;
using Platform::Engine::GameObject;

class RewardedWorld : public AdsTestWorld {
public:
    explicit RewardedWorld(Platform::Packages::AdsSettings s = QuickSettings()) : AdsTestWorld(std::move(s)) {
        GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
        ads = GameObject::Create("AdsManager")->AddComponent<AdsManager>();
        GameObject::Create("HubloDataManager")->AddComponent<HubloDataManager>();
        GameObject* content = GameObject::Create("CompleteContent");
        group = content->AddComponent<Platform::UI::CanvasGroup>();
        manager = GameObject::Create("RewardedButton")->AddComponent<RewardedVideoManager>();
        Step();
        ads->Initialize("3f9a1c7e5b2d4e68", "a1b2c3d4e5f60718", "7c0de5f1a9b83e42", InterstitialLogicType::OnLevelStart);
        Run(0.5f);
    }
    // This game raises no "watch_ad": of the standard events it sends only the heartbeat.
    bool RaisedWatchAd() const {
        for (const auto& j : journal) {
            if (j.value("event", "") == "analytics" && j.value("name", "") == "watch_ad") return true;
        }
        return false;
    }
    AdsManager* ads = nullptr;
    Platform::UI::CanvasGroup* group = nullptr;
    RewardedVideoManager* manager = nullptr;
};

TEST(RewardedVideoManager, NothingLoadedCallsBackAtOnceAndLeavesTheContentAlone) {
    auto s = QuickSettings();
    s.rewarded.fillRate = 0;
    RewardedWorld w(s);
    int calls = 0;
    w.group->interactable = false;  // whatever the screen had stays as it was
    w.manager->ShowRewardedVideoAd([&] { ++calls; });
    EXPECT_EQ(calls, 1) << "before the call returns";
    EXPECT_FALSE(w.group->interactable);
    EXPECT_TRUE(w.group->blocksRaycasts);
    w.Run(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(w.Count("rewarded", "shown"), 0u);
    EXPECT_EQ(w.log.Count("--> ShowRewardedVideoAd"), 1);
    EXPECT_FALSE(w.RaisedWatchAd());
}

TEST(RewardedVideoManager, AnUnregisteredViewIsNotShownAndTheContentIsRestored) {
    // No hub identity in a fresh data directory: the registration is not made.
    RewardedWorld w;
    ASSERT_TRUE(w.ads->IsRewardedVideoAdReady());
    int calls = 0;
    w.manager->ShowRewardedVideoAd([&] { ++calls; });
    w.RunUntil([&] { return calls > 0; }, 10);
    w.Run(6);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(w.group->interactable);
    EXPECT_TRUE(w.group->blocksRaycasts);
    EXPECT_EQ(w.Count("rewarded", "shown"), 0u) << "no video without a registration";
    EXPECT_FALSE(w.ads->IsRewardedShowPending());
    EXPECT_FALSE(w.RaisedWatchAd());
}

}  // namespace
}  // namespace Brio
