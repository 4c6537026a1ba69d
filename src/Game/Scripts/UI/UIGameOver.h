// The page shown when a level is lost: the level complete page's panel and backdrop, what went
// wrong (a swimmer's time ran out, the boat hit a rock or another boat), a retry ("no thanks")
// button and a skip button that skips the level after a rewarded video watched to its reward.
// The first exit chosen wins; later taps are ignored until the next show.
//
// Show timeline (scaled s): the shared panel show (ResultPanelAnimation), skip pops 0-0.3
// (opened at 0.3), hint pops 2.3-2.6 (backdrop button on). Hide: the shared panel hide with the
// hint and skip shrinking at once (closed at 0.7).
#pragma once

#include "Platform/Engine/Object.h"
#include "Platform/TemplateCore/TweenGroup.h"
#include "Platform/TemplateCore/UIPage.h"
#include "Game/Scripts/UI/ResultPanelAnimation.h"

namespace Platform::UI {
class Button;
class Image;
class Text;
}  // namespace Platform::UI

namespace Kestrel {

class UIGameOver : public Platform::TemplateCore::UIPage {
public:
    static constexpr float BACKDROP_ALPHA = 0.75f;
    static constexpr float REWARDED_DELAY = 0.5f;

    // Scene data.
    Platform::Engine::Handle<Platform::UI::Button> blackFade;
    Platform::Engine::Handle<Platform::UI::Image> backOutlineImage;
    Platform::Engine::Handle<Platform::UI::Image> backInsideImage;
    Platform::Engine::Handle<Platform::Engine::GameObject> backObject;
    Platform::Engine::Handle<Platform::UI::Button> skipButton;
    Platform::Engine::Handle<Platform::UI::Button> noThanksButton;
    Platform::Engine::Handle<Platform::UI::Text> tapToContinueText;
    // What went wrong, set at each show from the level's failure.
    Platform::Engine::Handle<Platform::UI::Text> reasonText;
    Platform::Engine::Handle<Platform::UI::Image> reasonIcon;

    bool ClosePagePressed() const { return closePagePressed; }

    void Initialise() override;
    void PlayShowAnimation() override;
    void PlayHideAnimation() override;

    void NoThanksButton();
    void SkipLevelButton();
    // The name the first scene data used.
    void OnRetryButtonPressed() { NoThanksButton(); }

    void OnDestroy() override;

    std::string TypeName() const override { return "Kestrel::UIGameOver"; }

private:
    ResultPanelAnimation::Parts PanelParts() const;
    void ShowLossReason();

    bool closePagePressed = false;
    Platform::TemplateCore::TweenGroup showTweens;
    Platform::TemplateCore::TweenGroup hideTweens;
    int skipListener = 0;
    int noThanksListener = 0;
};

}  // namespace Kestrel
