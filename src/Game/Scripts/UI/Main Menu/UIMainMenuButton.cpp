/*
 * Slides a button along its anchored x between 0 (shown) and rectXPosBehindOfTheScreen (hidden).
 * Show and Hide both go through MoveTo, which snaps, starts a slide or leaves the request to the
 * running one. When a slide completes, FinishSlide calls MoveTo again with the side last asked
 * for.
 */
#include "Game/Scripts/UI/Main Menu/UIMainMenuButton.h"

#include <cmath>

#include "Platform/TemplateCore/AudioController.h"
#include "Platform/TemplateCore/TweenExtensions.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/RectTransform.h"

namespace Kestrel {

using Platform::TemplateCore::AudioController;
using Platform::TemplateCore::TweenExtensions;

void UIMainMenuButton::Show(bool immediately) { MoveTo(true, immediately); }

void UIMainMenuButton::Hide(bool immediately) { MoveTo(false, immediately); }

void UIMainMenuButton::MoveTo(bool shown, bool immediately) {
    // Recorded before the early returns below, because FinishSlide reads it to honour a request
    // made during a slide.
    wantShown = shown;
    Platform::UI::RectTransform* r = rect.Get();
    if (!r) return;
    const float target = shown ? 0.0f : rectXPosBehindOfTheScreen;
    if (immediately) {
        // The running slide is stopped first, or it could move the button off the target again.
        showHideCase.Kill();
        r->anchoredPosition.x = target;
        return;
    }
    // While a slide runs, the request waits for its end (see FinishSlide).
    if (showHideCase.IsActive()) return;
    // Already there: sliding again from the other side would flash the button back in (or
    // out) for a moment.
    if (std::fabs(r->anchoredPosition.x - target) < 0.01f) return;
    // A slide starts at the opposite side, not at the current x: with -300 as the hidden x, a show
    // runs from -300 to 0.
    Slide(shown ? rectXPosBehindOfTheScreen : 0.0f, target, shown ? showButtonCurve : hideButtonCurve);
}

void UIMainMenuButton::Slide(float fromX, float toX, const Platform::TemplateCore::TweenCurve& curve) {
    Platform::UI::RectTransform* r = rect.Get();
    r->anchoredPosition.x = fromX;
    Platform::Engine::Handle<UIMainMenuButton> self(this);
    showHideCase = TweenExtensions::DoAnchoredPosition(*r, {toX, r->anchoredPosition.y}, showHideDuration)
                       .SetCurveEasing(curve)
                       .OnComplete([self] {
                           if (self) self->FinishSlide();
                       });
}

void UIMainMenuButton::FinishSlide() {
    // The handle still reads active inside its own completion.
    showHideCase = {};
    // After a show ends at x 0, a hide requested meanwhile starts the slide out; with no change
    // the distance is 0 and MoveTo stops.
    MoveTo(wantShown, false);
}

void UIMainMenuButton::OnButtonClicked() {
    AudioController::PlaySound(AudioController::Sounds().buttonSound, 1.0f, 1.0f, 0.0f);
}

void UIMainMenuButton::ListenToClicks() {
    // The listener is removed from the button it was added to, which may no longer be buttonRef.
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
