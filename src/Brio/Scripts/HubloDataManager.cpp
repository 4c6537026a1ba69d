#include "Brio/Scripts/HubloDataManager.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"

namespace Brio {

namespace {
Platform::Engine::Handle<HubloDataManager> g_instance;
}

HubloDataManager* HubloDataManager::instance() { return g_instance.Get(); }

void HubloDataManager::Awake() {
    if (g_instance && g_instance.Get() != this) {
        Platform::Engine::GameObject::Destroy(&gameObject());
        return;
    }
    g_instance = this;
    Platform::Engine::GameObject::DontDestroyOnLoad(&gameObject());
}

void HubloDataManager::OnDestroy() {
    if (g_instance.Raw() == this) g_instance.Reset();
}

void HubloDataManager::StartSending2MinEvents() {
    if (heartbeatRoutine.IsRunning()) return;
    heartbeatRoutine = StartCoroutine(Schedule2MinEventSending(TWO_MIN_EVENT_INTERVAL));
}

Platform::Engine::Routine HubloDataManager::Schedule2MinEventSending(float seconds) {
    for (;;) {
        co_await Platform::Engine::WaitRealtime{seconds};
        ++heartbeatsSent;
        Platform::Engine::Journal::Record("hub", {{"method", "2min_event"}, {"result", heartbeatsSent}});
    }
}

}  // namespace Brio
