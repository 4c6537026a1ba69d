// The loading screen: covers the screen while the game scene loads, for at least
// MINIMUM_DURATION seconds and, in manual mode, until the game says it is ready
// (MarkAsReadyToHide); then it runs the callback and fades out over FADE_DURATION.
//
// The renderer draws the cover from this component's state (shown, alpha, message, progress).
// The component keeps its own canvas above every page with an invisible full-screen element,
// so a tap while it shows reaches nothing behind it (the menu is already up under the cover).
// The object survives scene loads.
#pragma once

#include <functional>
#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Routine.h"

namespace Platform::UI {
class Canvas;
}

namespace Platform::TemplateCore {

class LoadingScreen : public Engine::Component {
public:
    static constexpr const char* MESSAGE = "Loading..";
    static constexpr float MINIMUM_DURATION = 2.0f;    // seconds of unscaled time from the start of the load
    static constexpr float FADE_DURATION = 0.6f;       // seconds of unscaled time
    static constexpr float READY_WARNING_AFTER = 10.0f;  // seconds after the scene loaded
    static constexpr int SORTING_ORDER = 1000;         // above every page and overlay
    // Share of the bar filled while the game has not said it is ready.
    static constexpr float PROGRESS_BEFORE_READY = 0.9f;

    // Scene data: manual mode waits for MarkAsReadyToHide before hiding.
    bool manualMode = true;
    // The input blocker (made in Awake when empty).
    Engine::Handle<UI::Canvas> blockerCanvas;

    static LoadingScreen* Instance();

    // The full load: shows the screen with the message, loads `sceneName` and, once the
    // minimum time has passed and (manual mode) the game is ready, runs `onLoaded` and fades.
    // An unknown scene is logged ("[Loading]: First scene is missing!") and nothing loads.
    static void LoadScene(const std::string& sceneName, std::function<void()> onLoaded);
    // The plain load: the scene loads behind no screen and `onLoaded` runs once it has.
    static void LoadSceneSimple(const std::string& sceneName, std::function<void()> onLoaded);
    // Shows the cover (message, no progress yet) before a load starts, so the wait for what
    // comes before the load (the start-up's remote-configuration fetch) looks like the load.
    static void ShowCover();
    static void MarkAsReadyToHide();
    static bool IsReadyToHide() { return readyToHide; }

    bool IsShown() const { return shown; }
    float Alpha() const { return alpha; }  // 1 = opaque cover
    float Progress() const { return progress; }
    const std::string& Message() const { return message; }

    void Awake() override;
    void OnDestroy() override;

    std::string TypeName() const override { return "Platform::TemplateCore::LoadingScreen"; }

private:
    Engine::Routine LoadRoutine(std::string sceneName, std::function<void()> onLoaded);
    void BuildBlocker();
    void Apply();

    static bool readyToHide;
    bool shown = false;
    float alpha = 0.0f;
    float progress = 0.0f;
    std::string message;
};

}  // namespace Platform::TemplateCore
