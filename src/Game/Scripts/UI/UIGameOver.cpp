/*
 * Presents the reason for a loss and turns the player's choice into a retry or a level skip. The
 * show is a chain: the skip button's pop ends, which reports the page opened and schedules the
 * hint, whose end enables the backdrop button. Both exits share closePagePressed, which the next
 * show clears. A skip whose video brings no reward ends in the same controller call as a retry.
 */
#include "Game/Scripts/UI/UIGameOver.h"

#include <memory>

#include "Game/Scripts/Controllers/GameController.h"
#include "Game/Scripts/LevelFailure.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Transform.h"
#include "Platform/TemplateCore/AudioController.h"
#include "Platform/TemplateCore/Tween.h"
#include "Platform/TemplateCore/TweenExtensions.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Text.h"
#include "Game/Scripts/UI/PageServices.h"
#include "Game/Scripts/UI/ResultPanelAnimation.h"

namespace Kestrel {

using Platform::Engine::Handle;
using Platform::TemplateCore::Tween;
using Platform::TemplateCore::TweenExtensions;
using CoveRun::GameController;

using namespace ResultPanelAnimation;

void UIGameOver::Initialise() {
    BindClick(skipButton, skipListener, this, &UIGameOver::SkipLevelButton);
    BindClick(noThanksButton, noThanksListener, this, &UIGameOver::NoThanksButton);
}

ResultPanelAnimation::Parts UIGameOver::PanelParts() const { return {blackFade, backOutlineImage, backInsideImage, backObject}; }

// The reason is read once so that text and icon agree. The failure must be recorded before the
// page is shown, as nothing refreshes it afterwards.
void UIGameOver::ShowLossReason() {
    const CoveRun::LossReason reason = CoveRun::LevelFailure::Reason();
    if (Platform::UI::Text* text = reasonText.Get()) text->text = CoveRun::LevelFailure::Message(reason);
    if (Platform::UI::Image* icon = reasonIcon.Get()) icon->sprite = CoveRun::LevelFailure::IconSprite(reason);
}

void UIGameOver::PlayShowAnimation() {
    // Clears both directions, so that a hide still running cannot shrink the panel or report
    // closed during this show.
    hideTweens.KillAll();
    showTweens.KillAll();
    Handle<UIGameOver> self(this);

    SetButtonEnabled(blackFade, false);
    closePagePressed = false;
    ShowLossReason();
    PlayPanelShow(showTweens, PanelParts(), BACKDROP_ALPHA);

    // The hint's pop is created only after the skip button's has ended. Without this reset a hint
    // left at full size would be visible from the start.
    if (tapToContinueText) TweenExtensions::SetScale(tapToContinueText->transform(), 0.0f);

    // After the skip button has popped: the hint's pop starts and the page reports opened.
    auto afterSkip = [self] {
        if (!self) return;
        auto hintDone = [self] {
            if (self) SetButtonEnabled(self->blackFade, true);
        };
        if (Platform::UI::Text* hint = self->tapToContinueText.Get()) {
            // Its delay counts from the end of the skip pop: 0.3 + 2.0 starts it at 2.3 s and it
            // ends at 2.6 s. Being in showTweens, it is stopped by a hide that comes earlier.
            self->showTweens.Add(TweenExtensions::Pop(hint->transform(), HINT_DELAY, POP_SECONDS).OnComplete(hintDone));
        } else {
            self->showTweens.Add(Tween::DelayedCall(HINT_DELAY + POP_SECONDS, hintDone).SetOwner(*self.Get()));
        }
        self->NotifyOpened();
    };
    if (Platform::UI::Button* skip = skipButton.Get()) {
        showTweens.Add(TweenExtensions::Pop(skip->transform(), 0.0f, POP_SECONDS).OnComplete(afterSkip));
    } else {
        // Stands in for the pop of a missing skip button, so the hint and the opened report still
        // come after the same time.
        showTweens.Add(Tween::DelayedCall(POP_SECONDS, afterSkip).SetOwner(*this));
    }
}

void UIGameOver::PlayHideAnimation() {
    showTweens.KillAll();
    SetButtonEnabled(blackFade, false);
    // The new show tweens are stopped and the backdrop is off by now, even on a repeated call;
    // only the closing animation is left alone.
    if (hideTweens.ActiveCount() > 0) return;  // already closing: keep the first timing

    Handle<UIGameOver> self(this);
    PlayPanelHide(hideTweens, PanelParts(),
                  {{tapToContinueText ? &tapToContinueText->transform() : nullptr, 0.0f},
                   {skipButton ? &skipButton->transform() : nullptr, 0.0f}},
                  *this, [self] {
                      if (self) self->NotifyClosed();
                  });
}

void UIGameOver::NoThanksButton() {
    if (closePagePressed) return;
    closePagePressed = true;
    PlayButtonSound();
    if (GameController* game = GameController::Instance()) game->OnLevelFailedPanelClosed();
}

void UIGameOver::SkipLevelButton() {
    if (closePagePressed) return;
    closePagePressed = true;
    PlayButtonSound();
    const std::string token = PageServices::NewOneTimeToken();
    Handle<UIGameOver> self(this);
    // The flag is shared through a pointer because the callback may be copied; every copy must see
    // that an answer has been handled.
    auto answered = std::make_shared<bool>(false);
    PageServices::ShowRewardedVideo(token, REWARDED_DELAY, [self, answered](bool success) {
        // One answer per request: a second one must not skip or reload again.
        if (!self || *answered) return;
        *answered = true;
        // Looked up when the answer comes, not at the press, since the controller may have gone
        // while the video played.
        GameController* game = GameController::Instance();
        if (!game) return;
        if (success) {
            game->OnSuccessfullySkippedLevel();
        } else {
            game->OnLevelFailedPanelClosed();  // the same as no thanks
        }
    });
}

void UIGameOver::OnDestroy() {
    showTweens.KillAll();
    hideTweens.KillAll();
}

}  // namespace Kestrel
