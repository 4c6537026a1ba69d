#include "Game/Scripts/UI/UIGame.h"

#include "Game/Scripts/Controllers/GameController.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/TemplateCore/Tween.h"
#include "Platform/TemplateCore/TweenExtensions.h"
#include "Platform/TemplateCore/UIController.h"
#include "Platform/UI/CanvasGroup.h"
#include "Game/Scripts/UI/UIMainMenu.h"

namespace Kestrel {

using Platform::TemplateCore::Tween;
using Platform::TemplateCore::TweenExtensions;

void UIGame::PlayShowAnimation() {
    // Decided afresh at every show: only the player's very first level teaches the drag.
    tutorialShown = CoveRun::GameController::CurrentLevelIndex() == 0;
    if (tutorialHand) tutorialHand->SetActive(tutorialShown);
    NotifyOpened();
}

void UIGame::PlayHideAnimation() {
    if (hideDelay.IsActive()) return;  // already closing: one report, at the first request's time
    Platform::Engine::Handle<UIGame> self(this);
    hideDelay = Tween::DelayedCall(HIDE_DELAY, [self] {
                    if (self) self->NotifyClosed();
                }).SetOwner(*this);
}

void UIGame::HideTutorial() {
    tutorialShown = false;
    if (tutorialHand) tutorialHand->SetActive(false);
}

bool UIGame::IsTutorialShown() const { return tutorialHand ? tutorialHand->ActiveSelf() : tutorialShown; }

void UIGame::FadeButtons() { FadeTo(FADED_ALPHA); }

void UIGame::UnfadeButtons() { FadeTo(1.0f); }

void UIGame::FadeTo(float alpha) {
    fadeTarget = alpha;
    skipButtonTween.Kill();
    undoButtonTween.Kill();
    if (Platform::UI::CanvasGroup* skip = skipButtonGroup.Get()) skipButtonTween = TweenExtensions::DoFade(*skip, alpha, FADE_SECONDS);
    if (Platform::UI::CanvasGroup* undo = undoButtonGroup.Get()) undoButtonTween = TweenExtensions::DoFade(*undo, alpha, FADE_SECONDS);
}

bool UIGame::AreButtonsFaded() const {
    // Faded from the request on (the fade's first step comes a frame later), and until the
    // unfade has brought the opacity all the way back.
    const Platform::UI::CanvasGroup* undo = undoButtonGroup.Get();
    return fadeTarget < 1.0f || (undo && undo->ClampedAlpha() < 1.0f);
}

void UIGame::LateUpdate() {
    Platform::UI::CanvasGroup* group = pageGroup.Get();
    if (!group) return;
    const UIMainMenu* menu = Platform::TemplateCore::UIController::GetPage<UIMainMenu>();
    const bool underMenu = menu && menu->IsPageDisplayed() && !menu->IsClosing();
    group->alpha = underMenu ? 0.0f : 1.0f;
    group->interactable = !underMenu;
    group->blocksRaycasts = !underMenu;
}

void UIGame::OnDestroy() {
    skipButtonTween.Kill();
    undoButtonTween.Kill();
    hideDelay.Kill();
}

}  // namespace Kestrel
