// Base of the animated buttons of the menu and of the game page: a button whose rectangle
// slides in from behind the screen's edge and out again, with a click that plays the button
// sound. One slide at a time: a show or hide asked for while a slide runs waits for its end,
// and the button then slides on to the side last asked for, so it always ends where its page
// says (a dropped request left the menu's buttons out of sight until the next level, after a
// quick double tap on the store). A request for the side the button rests on does nothing.
#pragma once

#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Object.h"
#include "Platform/TemplateCore/TweenCurve.h"
#include "Platform/TemplateCore/TweenHandle.h"

namespace Platform::UI {
class Button;
class RectTransform;
}  // namespace Platform::UI

namespace Kestrel {

class UIMainMenuButton : public Platform::Engine::Component {
public:
    // Scene data.
    Platform::Engine::Handle<Platform::UI::Button> buttonRef;
    Platform::Engine::Handle<Platform::UI::RectTransform> rect;
    Platform::TemplateCore::TweenCurve showButtonCurve = Platform::TemplateCore::TweenCurve::Linear01();
    Platform::TemplateCore::TweenCurve hideButtonCurve = Platform::TemplateCore::TweenCurve::Linear01();
    float showHideDuration = 0.3f;           // seconds of scaled time per slide
    float rectXPosBehindOfTheScreen = 0.0f;  // anchored x (reference pixels) out of sight

    Platform::UI::Button* Button() const { return buttonRef.Get(); }

    void Show(bool immediately);
    void Hide(bool immediately);
    bool IsSliding() const { return showHideCase.IsActive(); }
    // The side last asked for.
    bool IsWantedShown() const { return wantShown; }

    virtual void OnButtonClicked();

    void OnDestroy() override;

    std::string TypeName() const override { return "Kestrel::UIMainMenuButton"; }

protected:
    // Adds OnButtonClicked as a click listener of the button (the kinds call it when the scene
    // starts); safe to call again.
    void ListenToClicks();

private:
    void MoveTo(bool shown, bool immediately);
    void Slide(float fromX, float toX, const Platform::TemplateCore::TweenCurve& curve);
    void FinishSlide();

    Platform::TemplateCore::TweenHandle showHideCase;
    bool wantShown = true;
    Platform::Engine::Handle<Platform::UI::Button> listenedButton;
    int clickListener = 0;
};

}  // namespace Kestrel
