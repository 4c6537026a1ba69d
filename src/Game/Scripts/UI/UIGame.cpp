#include "UI/UIGame.h"

#include "Controllers/GameController.h"
#include "Platform/TemplateCore/Tween.h"

namespace Kestrel {

void UIGame::PlayShowAnimation() {
    tutorialShown = CoveRun::GameController::CurrentLevelIndex() == 0;
    NotifyOpened();
}

void UIGame::PlayHideAnimation() {
    Platform::Engine::Handle<UIGame> self(this);
    Platform::TemplateCore::Tween::DelayedCall(HIDE_DELAY, [self] {
        if (self) self->NotifyClosed();
    });
}

void UIGame::HideTutorial() { tutorialShown = false; }

void UIGame::FadeButtons() { faded = true; }

void UIGame::UnfadeButtons() { faded = false; }

bool UIGame::AreButtonsFaded() const { return faded; }

}  // namespace Kestrel
