#include "UI/Main Menu/UIMainMenuButton.h"

#include "Platform/TemplateCore/AudioController.h"
#include "Platform/TemplateCore/TweenExtensions.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/RectTransform.h"

namespace Kestrel {

using Platform::TemplateCore::AudioController;
using Platform::TemplateCore::TweenExtensions;

void UIMainMenuButton::Show(bool immediately) {
    if (showHideCase.IsActive()) return;
    Platform::UI::RectTransform* r = rect.Get();
    if (!r) return;
    if (immediately) {
        r->anchoredPosition.x = 0.0f;
        return;
    }
    Slide(rectXPosBehindOfTheScreen, 0.0f, showButtonCurve);
}

void UIMainMenuButton::Hide(bool immediately) {
    if (showHideCase.IsActive()) return;
    Platform::UI::RectTransform* r = rect.Get();
    if (!r) return;
    if (immediately) {
        r->anchoredPosition.x = rectXPosBehindOfTheScreen;
        return;
    }
    Slide(0.0f, rectXPosBehindOfTheScreen, hideButtonCurve);
}

void UIMainMenuButton::Slide(float fromX, float toX, const Platform::TemplateCore::TweenCurve& curve) {
    Platform::UI::RectTransform* r = rect.Get();
    r->anchoredPosition.x = fromX;
    showHideCase = TweenExtensions::DoAnchoredPosition(*r, {toX, r->anchoredPosition.y}, showHideDuration)
                       .SetCurveEasing(curve);
}

void UIMainMenuButton::OnButtonClicked() {
    AudioController::PlaySound(AudioController::Sounds().buttonSound, 1.0f, 1.0f, 0.0f);
}

void UIMainMenuButton::ListenToClicks() {
    if (Platform::UI::Button* old = listenedButton.Get()) old->onClick.Remove(clickListener);
    listenedButton = buttonRef;
    Platform::UI::Button* b = buttonRef.Get();
    if (!b) return;
    Platform::Engine::Handle<UIMainMenuButton> self(this);
    clickListener = b->onClick.Add([self] {
        if (self) self->OnButtonClicked();
    });
}

void UIMainMenuButton::OnDestroy() {
    showHideCase.Kill();
    if (Platform::UI::Button* b = listenedButton.Get()) b->onClick.Remove(clickListener);
}

}  // namespace Kestrel
