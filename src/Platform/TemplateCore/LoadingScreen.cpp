/*
 * Drives the loading cover as a small state machine: one coroutine advances `shown`, `alpha` and
 * `progress` frame by frame, and Apply copies `shown` onto the blocker canvas. LoadScene checks
 * the scene name, then starts that coroutine on the live instance or, with no instance, falls back
 * to LoadSceneSimple. Waits and fades read the unscaled clock, so the game's time scale does not
 * stretch them.
 */
#include "Platform/TemplateCore/LoadingScreen.h"

#include <algorithm>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/SingleInstance.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/World.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/GraphicRaycaster.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"

namespace Platform::TemplateCore {

namespace {

Engine::GameObject* Element(const std::string& name, Engine::GameObject* parent, Engine::Vector2 anchorMin,
                            Engine::Vector2 anchorMax, Engine::Vector2 position, Engine::Vector2 size) {
    Engine::GameObject* go = Engine::GameObject::Create(name, parent);
    auto* r = go->AddComponent<UI::RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return go;
}
}  // namespace

// Static, so the game can mark itself ready without holding a screen. LoadScene clears it on each
// call, so a mark made before the load does not count.
bool LoadingScreen::readyToHide = false;

LoadingScreen* LoadingScreen::Instance() { return Engine::SingleInstance<LoadingScreen>::Get(); }

void LoadingScreen::Awake() {
    Engine::SingleInstance<LoadingScreen>::Take(this);
    Engine::GameObject::DontDestroyOnLoad(&gameObject());
    if (!blockerCanvas) BuildBlocker();
    // `shown` starts false, so this switches the blocker off until a load or ShowCover needs it.
    Apply();
}

void LoadingScreen::OnDestroy() {
    Engine::SingleInstance<LoadingScreen>::Release(this);
}

void LoadingScreen::BuildBlocker() {
    Engine::GameObject* root = Engine::GameObject::Create("LoadingBlocker", &gameObject());
    root->AddComponent<UI::RectTransform>();
    auto* c = root->AddComponent<UI::Canvas>();
    c->sortingOrder = SORTING_ORDER;
    root->AddComponent<UI::GraphicRaycaster>();
    blockerCanvas = c;
    Engine::GameObject* cover = Element("LoadingCover", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    cover->AddComponent<UI::Image>()->color = {0, 0, 0, 0};  // takes the taps, draws nothing
}

// While shown, the blocker takes every tap; once hidden it is switched off entirely.
void LoadingScreen::Apply() {
    if (UI::Canvas* c = blockerCanvas.Get()) c->SetEnabled(shown);
}

void LoadingScreen::MarkAsReadyToHide() { readyToHide = true; }

// Starts no coroutine: the cover then stays up until a LoadRoutine run takes it down. A cover
// already showing is left alone, so a late call cannot reset its progress.
void LoadingScreen::ShowCover() {
    LoadingScreen* screen = Instance();
    if (!screen || screen->shown) return;
    screen->shown = true;
    screen->alpha = 1.0f;
    screen->progress = 0.0f;
    screen->message = MESSAGE;
    screen->Apply();
    Engine::Journal::Record("loading", {{"stage", "cover"}});
}

void LoadingScreen::LoadScene(const std::string& sceneName, std::function<void()> onLoaded) {
    LoadingScreen* screen = Instance();
    // Cleared before the load is requested, so a scene that marks itself ready while loading is
    // not overwritten.
    readyToHide = false;
    Engine::World& world = Engine::World::Current();
    if (!world.Scenes().Has(sceneName)) {
        Engine::Log::Error("[Loading]: First scene is missing!");
        return;
    }
    if (!screen) {
        // No screen to show: load straight away.
        LoadSceneSimple(sceneName, std::move(onLoaded));
        return;
    }
    screen->StartCoroutine(screen->LoadRoutine(sceneName, std::move(onLoaded)));
}

void LoadingScreen::LoadSceneSimple(const std::string& sceneName, std::function<void()> onLoaded) {
    Engine::World& world = Engine::World::Current();
    if (!world.Scenes().Has(sceneName)) {
        Engine::Log::Error("[Loading]: First scene is missing!");
        return;
    }
    world.Scenes().LoadScene(sceneName);
    if (!onLoaded) return;
    // The load happens at the end of the frame; the callback waits for it.
    auto listener = std::make_shared<int>(0);
    *listener = world.Scenes().sceneLoaded.Add([&world, listener, onLoaded = std::move(onLoaded), sceneName](const std::string& loaded) {
        // Another scene finishing first leaves the listener in place.
        if (loaded != sceneName) return;
        world.Scenes().sceneLoaded.Remove(*listener);
        onLoaded();
    });
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references could dangle after the first suspension.
Engine::Routine LoadingScreen::LoadRoutine(std::string sceneName, std::function<void()> onLoaded) {
    shown = true;
    alpha = 1.0f;
    progress = 0.0f;
    message = MESSAGE;
    Apply();
    Engine::Journal::Record("loading", {{"stage", "shown"}, {"scene", sceneName}});
    const double start = Engine::Time::UnscaledTime();
    Engine::World::Current().Scenes().LoadScene(sceneName);
    co_await Engine::NextFrame{};

    // The minimum duration counts from `start`, but the warning delay counts from here, one frame
    // after the load was requested.
    const double loadedAt = Engine::Time::UnscaledTime();
    bool warned = false;
    for (;;) {
        const double elapsed = Engine::Time::UnscaledTime() - start;
        const bool ready = readyToHide || !manualMode;
        // In manual mode, 1 s into the 2 s minimum gives 0.5 * 0.9 = 0.45. The bar then rests at
        // 0.9 until the game is ready.
        progress = std::min(1.0f, static_cast<float>(elapsed / MINIMUM_DURATION)) * (ready ? 1.0f : PROGRESS_BEFORE_READY);
        Apply();
        // The tolerance keeps a rounding error just below the minimum from costing an extra frame.
        if (ready && elapsed + 1e-9 >= MINIMUM_DURATION) break;
        // Logged once per load; the wait itself goes on.
        if (!ready && !warned && Engine::Time::UnscaledTime() - loadedAt >= READY_WARNING_AFTER) {
            warned = true;
            Engine::Log::Error("[Loading]: Seems like you forget to call MarkAsReadyToHide method to finish the loading process.");
        }
        co_await Engine::NextFrame{};
    }

    // Runs under a cover that is still opaque, so what the callback sets up appears only with the
    // fade.
    if (onLoaded) onLoaded();
    const double fadeStart = Engine::Time::UnscaledTime();
    while (alpha > 0.0f) {
        // 0.3 s into the 0.6 s fade gives 0.5; a long frame that overshoots is clamped to 0.
        alpha = 1.0f - static_cast<float>((Engine::Time::UnscaledTime() - fadeStart) / FADE_DURATION);
        if (alpha < 0.0f) alpha = 0.0f;
        Apply();
        if (alpha <= 0.0f) break;
        co_await Engine::NextFrame{};
    }
    // Cleared only after the fade, so taps stay blocked while the cover is still partly visible.
    shown = false;
    Apply();
    Engine::Journal::Record("loading", {{"stage", "hidden"}});
}

}  // namespace Platform::TemplateCore
