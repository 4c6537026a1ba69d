#include "Platform/TemplateCore/LoadingScreen.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/World.h"

namespace Platform::TemplateCore {

namespace {
Engine::Handle<LoadingScreen> g_instance;
}

bool LoadingScreen::readyToHide = false;

LoadingScreen* LoadingScreen::Instance() { return g_instance.Get(); }

void LoadingScreen::Awake() {
    g_instance = this;
    Engine::GameObject::DontDestroyOnLoad(&gameObject());
}

void LoadingScreen::OnDestroy() {
    if (g_instance.Raw() == this) g_instance.Reset();
}

void LoadingScreen::MarkAsReadyToHide() { readyToHide = true; }

void LoadingScreen::LoadScene(const std::string& sceneName, std::function<void()> onLoaded) {
    LoadingScreen* screen = Instance();
    readyToHide = false;
    if (!screen) {
        // No screen to show: load straight away.
        Engine::World::Current().Scenes().LoadScene(sceneName);
        if (onLoaded) onLoaded();
        return;
    }
    screen->StartCoroutine(screen->LoadRoutine(sceneName, std::move(onLoaded)));
}

Engine::Routine LoadingScreen::LoadRoutine(std::string sceneName, std::function<void()> onLoaded) {
    shown = true;
    alpha = 1.0f;
    message = MESSAGE;
    const double start = Engine::Time::UnscaledTime();
    Engine::World::Current().Scenes().LoadScene(sceneName);
    co_await Engine::NextFrame{};
    co_await Engine::WaitUntil{[start] {
        return readyToHide && Engine::Time::UnscaledTime() - start >= MINIMUM_DURATION;
    }};
    if (onLoaded) onLoaded();
    const double fadeStart = Engine::Time::UnscaledTime();
    while (alpha > 0.0f) {
        alpha = 1.0f - static_cast<float>((Engine::Time::UnscaledTime() - fadeStart) / FADE_DURATION);
        if (alpha < 0.0f) alpha = 0.0f;
        co_await Engine::NextFrame{};
    }
    shown = false;
}

}  // namespace Platform::TemplateCore
