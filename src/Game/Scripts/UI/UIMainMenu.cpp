/*
 * Brings the menu's label and buttons in and out and turns presses on the page into OnTapToPlay.
 * The label's scale belongs to two tweens, a pop that hands over to an endless-looking pulse, and
 * showing or hiding it stops both first. An active hideDelay marks the page as closing: it holds
 * back a second closed report and blocks taps. Initialise looks up the persistent page that the
 * show later asks for the coin display.
 */
#include "Game/Scripts/UI/UIMainMenu.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Transform.h"
#include "Platform/TemplateCore/Tween.h"
#include "Platform/TemplateCore/TweenExtensions.h"
#include "Platform/TemplateCore/UIController.h"
#include "Platform/TemplateCore/UISafeArea.h"
#include "Platform/TemplateCore/UIStore.h"
#include "Platform/UI/GraphicRaycaster.h"
#include "Platform/UI/PointerEventData.h"
#include "Platform/UI/RectTransform.h"
#include "Game/Scripts/UI/Main Menu/UIMainMenuButton.h"
#include "Game/Scripts/UI/UIComplete.h"
#include "Game/Scripts/UI/UIGameOver.h"
#include "Game/Scripts/UI/UIPersistent.h"

namespace Kestrel {

using Platform::Engine::Handle;
using Platform::TemplateCore::Ease;
using Platform::TemplateCore::Tween;
using Platform::TemplateCore::TweenExtensions;
using Platform::TemplateCore::UIController;

void UIMainMenu::Initialise() {
    uiPersistent = UIController::GetPage<CoveRun::UIPersistent>();
    Platform::TemplateCore::UISafeArea::Register(safeArea.Get());
}

// Opened is reported in the same call, while the label and buttons are still animating, so nothing
// waits for the pop.
void UIMainMenu::PlayShowAnimation() {
    ShowTapToPlay(false);
    if (storeButton) storeButton->Show(false);
    if (vibrationButton) vibrationButton->Show(false);
    if (soundButton) soundButton->Show(false);
    if (uiPersistent) uiPersistent->ShowCoins();
    NotifyOpened();
}

void UIMainMenu::PlayHideAnimation() {
    // The label vanishes at once while the buttons play their own hide.
    HideTapToPlayText(true);
    if (vibrationButton) vibrationButton->Hide(false);
    if (storeButton) storeButton->Hide(false);
    if (soundButton) soundButton->Hide(false);
    // A second hide while closing (the flow and the touch handling both hide the menu) keeps
    // the first report time; the page reports closed once.
    if (hideDelay.IsActive()) return;
    Handle<UIMainMenu> self(this);
    hideDelay = Tween::DelayedCall(HIDDEN_PAGE_DELAY, [self] {
                    if (self) self->NotifyClosed();
                }).SetOwner(*this);
}

void UIMainMenu::ShowTapToPlay(bool immediately) {
    // Both tweens write the same scale, so one left running would fight the new animation.
    tapToPlayPingPong.Kill();
    tapToPlayPop.Kill();
    Platform::UI::RectTransform* label = tapToPlayRect.Get();
    if (!label) return;
    Platform::Engine::Transform& t = label->transform();
    if (immediately) {
        TweenExtensions::SetScale(t, 1.0f);
        StartPulse();
        return;
    }
    // Grows from zero to the peak and settles at 1, which is also where the pulse starts, so the
    // handover shows no jump.
    TweenExtensions::SetScale(t, 0.0f);
    Handle<UIMainMenu> self(this);
    tapToPlayPop = TweenExtensions::DoPushScale(t, TAP_POP_PEAK, 1.0f, TAP_POP_UP_SECONDS, TAP_POP_DOWN_SECONDS,
                                                Ease::Type::CubicOut, Ease::Type::CubicIn)
                       .OnComplete([self] {
                           if (self) self->StartPulse();
                       });
}

// Runs on unscaled time, so the label keeps its rhythm when game time is slowed or stopped.
void UIMainMenu::StartPulse() {
    Platform::UI::RectTransform* label = tapToPlayRect.Get();
    if (!label) return;
    tapToPlayPingPong = TweenExtensions::DoPingPongScale(label->transform(), 1.0f, PULSE_SCALE, PULSE_HALF_SECONDS,
                                                         PULSE_HALF_SECONDS, Ease::Type::QuadIn, Ease::Type::QuadOut)
                            .SetUnscaledTime(true);
}

void UIMainMenu::HideTapToPlayText(bool immediately) {
    tapToPlayPingPong.Kill();
    tapToPlayPop.Kill();
    Platform::UI::RectTransform* label = tapToPlayRect.Get();
    if (!label) return;
    Platform::Engine::Transform& t = label->transform();
    if (immediately) {
        TweenExtensions::SetScale(t, 0.0f);
        return;
    }
    // Swells to the peak before shrinking to zero. It is kept in tapToPlayPop so that a show
    // during the shrink can stop it.
    tapToPlayPop = TweenExtensions::DoPushScale(t, TAP_POP_PEAK, 0.0f, TAP_HIDE_UP_SECONDS, TAP_HIDE_DOWN_SECONDS,
                                                Ease::Type::CubicOut, Ease::Type::CubicIn);
}

// Tells whether a press belongs to some other page. Without a UIController there are no pages to
// compare with, and the menu counts as uncovered.
bool UIMainMenu::IsCoveredByAnotherPage() const {
    UIController* ui = UIController::Instance();
    if (!ui) return false;
    for (const auto& handle : ui->Pages()) {
        const Platform::TemplateCore::UIPage* page = handle.Get();
        if (!page || page == this || !page->IsPageDisplayed()) continue;
        if (dynamic_cast<const CoveRun::UIPersistent*>(page)) continue;  // always under the menu
        const Platform::UI::GraphicRaycaster* input = page->Raycaster();
        // A displayed page with its raycaster off is taken to be closing, and it blocks the menu
        // whatever its type.
        const bool closing = input && !input->Enabled();
        // Other open pages do not block. UIGame, left up under the menu after a loss, has none of
        // these types, so the menu still takes the press as long as that page's raycaster is on.
        const bool inFront = dynamic_cast<const UIComplete*>(page) || dynamic_cast<const UIGameOver*>(page) ||
                             dynamic_cast<const Platform::TemplateCore::UIStore*>(page);
        if (closing || inFront) return true;
    }
    return false;
}

// The cover test applies to real presses only; a direct call to TapToPlay skips it.
void UIMainMenu::OnPointerDown(const Platform::UI::PointerEventData& eventData) {
    if (!IsPageDisplayed() || IsCoveredByAnotherPage()) return;
    // Presses on the page are the menu's one control: journalled like a button, by the name of
    // the element pressed.
    const Platform::Engine::GameObject* pressed = eventData.pointerCurrentRaycast;
    // With no element under the pointer, the page's own name is recorded. The entry is written
    // before the tap is handled, so it precedes whatever the listeners do.
    Platform::Engine::Journal::Record("button", {{"name", pressed ? pressed->Name() : gameObject().Name()}});
    TapToPlay();
}

void UIMainMenu::TapToPlay() {
    // A page that is closing takes no more taps (its input is already off for real presses).
    if (!IsPageDisplayed() || hideDelay.IsActive()) return;
    // Nothing here latches the tap: further ones get through until a hide starts hideDelay or the
    // page is no longer displayed.
    OnTapToPlay.Invoke();
}

void UIMainMenu::OnDestroy() {
    tapToPlayPingPong.Kill();
    tapToPlayPop.Kill();
    hideDelay.Kill();
}

}  // namespace Kestrel
