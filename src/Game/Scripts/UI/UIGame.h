// The page shown while the player draws and the boat sails: undo and skip buttons, and on the
// player's first level a hand that shows how to draw. While the finger draws over the sea the
// two buttons fade to FADED_ALPHA (they still take taps) and come back when it lifts.
#pragma once

#include "Platform/Engine/Object.h"
#include "Platform/TemplateCore/TweenHandle.h"
#include "Platform/TemplateCore/UIPage.h"

namespace Platform::UI {
class CanvasGroup;
}

namespace Kestrel {

class UIMainMenuButton;

class UIGame : public Platform::TemplateCore::UIPage {
public:
    // Seconds of scaled time between a hide request and the page reporting closed.
    static constexpr float HIDE_DELAY = 0.3f;
    static constexpr float FADED_ALPHA = 0.3f;
    static constexpr float FADE_SECONDS = 0.25f;

    // Scene data.
    Platform::Engine::Handle<UIMainMenuButton> skipButton;
    Platform::Engine::Handle<UIMainMenuButton> undoButton;
    Platform::Engine::Handle<Platform::UI::CanvasGroup> skipButtonGroup;
    Platform::Engine::Handle<Platform::UI::CanvasGroup> undoButtonGroup;
    Platform::Engine::Handle<Platform::Engine::GameObject> tutorialHand;
    // The whole page's group. After a lost level the game flow leaves this page up under the
    // menu; while the menu is up (and not closing) the page steps back: nothing of it is drawn
    // or pressed, so the menu is not cluttered with undo and skip.
    Platform::Engine::Handle<Platform::UI::CanvasGroup> pageGroup;

    void Initialise() override {}
    void PlayShowAnimation() override;
    void PlayHideAnimation() override;

    void HideTutorial();
    bool IsTutorialShown() const;
    void FadeButtons();
    void UnfadeButtons();
    // True from a fade request on, and while the opacity is below 1 (also in the middle of an unfade).
    bool AreButtonsFaded() const;

    void LateUpdate() override;
    void OnDestroy() override;

    std::string TypeName() const override { return "Kestrel::UIGame"; }

private:
    void FadeTo(float alpha);

    Platform::TemplateCore::TweenHandle skipButtonTween;
    Platform::TemplateCore::TweenHandle undoButtonTween;
    Platform::TemplateCore::TweenHandle hideDelay;
    // Also tracked without their objects, for pages built bare.
    bool tutorialShown = false;
    float fadeTarget = 1.0f;
};

}  // namespace Kestrel
