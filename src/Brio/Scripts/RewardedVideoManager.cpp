#include "Brio/Scripts/RewardedVideoManager.h"

#include <memory>
#include <optional>
#include <string>

#include "Brio/Scripts/AdsManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/UI/CanvasGroup.h"

namespace Brio {

namespace {

using Platform::Engine::Handle;
using Platform::UI::CanvasGroup;

void SetInput(const Handle<CanvasGroup>& group, bool on) {
    if (CanvasGroup* g = group.Get()) {
        g->interactable = on;
        g->blocksRaycasts = on;
    }
}

// The registration with the ad-reward service; false when there is no hub bridge (the view is
// then not registered, as when the hub has no identity).
bool Register(HubloDataManager* hub, const std::string& adUnit, const std::string& token,
              std::function<void(std::optional<std::string>)> done) {
    if (!hub) return false;
    hub->UpdateCounterWithAdInfo(RewardedVideoManager::ACTION, adUnit, token,
                                 [done = std::move(done)](const std::optional<std::string>& response) { done(response); }, 1);
    return true;
}

}  // namespace

void RewardedVideoManager::ShowRewardedVideoAd(std::function<void()> callback) {
    Platform::Engine::Log::Info("--> ShowRewardedVideoAd");
    // One call, one callback: shared so that whichever path ends the flow runs it, and only once.
    // Whether the video was watched is not passed on (and this game raises no event for it).
    auto once = std::make_shared<std::function<void()>>(std::move(callback));
    AdsManager* ads = AdsManager::instance();
    auto finish = [once](bool) {
        std::function<void()> cb = std::move(*once);
        *once = nullptr;
        if (cb) cb();
    };
    HubloDataManager* hub = HubloDataManager::instance();
    if (!ads || !ads->loadedRewardedAdInfo || !ads->loadedRewardedAdInfo->AdUnitIdentifier || !ads->IsRewardedVideoAdReady() ||
        !hub) {
        finish(false);
        return;
    }
    Handle<CanvasGroup> group;
    if (Platform::Engine::GameObject* content = Platform::Engine::GameObject::Find("CompleteContent")) {
        group = content->GetComponent<CanvasGroup>();
    } else {
        Platform::Engine::Log::Warning("--> ShowRewardedVideoAd: no \"CompleteContent\" on screen");
    }
    SetInput(group, false);
    const std::string token = hub->GenerateRandomStringUsingMD5(TOKEN_LENGTH);
    const std::string adUnit = *ads->loadedRewardedAdInfo->AdUnitIdentifier;
    auto restore = [group, finish](bool watched) {
        SetInput(group, true);
        finish(watched);
    };
    const bool sent = Register(hub, adUnit, token, [token, restore](const std::optional<std::string>& response) {
        AdsManager* manager = AdsManager::instance();
        if (!response || !manager) {
            restore(false);
            return;
        }
        manager->ShowRewardedVideoAdAfterDelay(token, SHOW_DELAY, [restore](bool watched) { restore(watched); });
    });
    if (!sent) restore(false);
}

}  // namespace Brio
