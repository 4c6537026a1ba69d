#include "Brio/Scripts/AdsManager.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"

namespace Brio {

namespace {
Platform::Engine::Handle<AdsManager> g_instance;
}

AdsManager* AdsManager::instance() { return g_instance.Get(); }

void AdsManager::Awake() {
    if (g_instance && g_instance.Get() != this) {
        Platform::Engine::GameObject::Destroy(&gameObject());
        return;
    }
    g_instance = this;
    Platform::Engine::GameObject::DontDestroyOnLoad(&gameObject());
}

void AdsManager::OnDestroy() {
    if (g_instance.Raw() == this) g_instance.Reset();
}

void AdsManager::ShowInterstitialAdsIfNeeded() { Platform::Engine::Log::Info("--> ShowInterstitialAdsIfNeeded()"); }

bool AdsManager::IsRewardedVideoAdReady() const { return false; }

void AdsManager::ShowRewardedVideoAdAfterDelay(const std::string& data, float /*time*/, std::function<void(bool)> completeAction) {
    customData = data;
    // Nothing can be ready before the SDK exists: the caller hears "no reward" at once.
    if (completeAction) completeAction(false);
}

}  // namespace Brio
