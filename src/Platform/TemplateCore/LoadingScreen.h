// The loading screen: covers the screen while the game scene loads, for at least
// MINIMUM_DURATION seconds and until the game says it is ready, then runs the callback and
// fades out.
#pragma once

#include <functional>
#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Routine.h"

namespace Platform::TemplateCore {

class LoadingScreen : public Engine::Component {
public:
    static constexpr const char* MESSAGE = "Loading..";
    static constexpr float MINIMUM_DURATION = 2.0f;  // seconds of unscaled time
    static constexpr float FADE_DURATION = 0.6f;     // seconds of unscaled time

    static LoadingScreen* Instance();

    // Loads `sceneName` behind the screen; `onLoaded` runs once the game is ready.
    static void LoadScene(const std::string& sceneName, std::function<void()> onLoaded);
    static void MarkAsReadyToHide();
    static bool IsReadyToHide() { return readyToHide; }

    bool IsShown() const { return shown; }
    float Alpha() const { return alpha; }       // 1 = opaque cover
    const std::string& Message() const { return message; }

    void Awake() override;
    void OnDestroy() override;

    std::string TypeName() const override { return "Platform::TemplateCore::LoadingScreen"; }

private:
    Engine::Routine LoadRoutine(std::string sceneName, std::function<void()> onLoaded);

    static bool readyToHide;
    bool shown = false;
    float alpha = 0.0f;
    std::string message;
};

}  // namespace Platform::TemplateCore
