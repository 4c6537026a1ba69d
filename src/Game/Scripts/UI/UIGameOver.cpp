#include "UI/UIGameOver.h"

#include <memory>

#include "Controllers/GameController.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Transform.h"
#include "Platform/TemplateCore/AudioController.h"
#include "Platform/TemplateCore/Tween.h"
#include "Platform/TemplateCore/TweenExtensions.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Text.h"
#include "UI/PageServices.h"
#include "UI/ResultPanelAnimation.h"

namespace Kestrel {

using Platform::Engine::Handle;
using Platform::TemplateCore::Ease;
using Platform::TemplateCore::Tween;
using Platform::TemplateCore::TweenExtensions;
using CoveRun::GameController;

using namespace ResultPanelAnimation;

void UIGameOver::Initialise() {
    BindClick(skipButton, skipListener, this, &UIGameOver::SkipLevelButton);
    BindClick(noThanksButton, noThanksListener, this, &UIGameOver::NoThanksButton);
}

void UIGameOver::SetContentActive(bool active) {
    if (backObject) backObject->SetActive(active);
}

void UIGameOver::PlayShowAnimation() {
    hideTweens.KillAll();
    showTweens.KillAll();
    Handle<UIGameOver> self(this);

    SetButtonEnabled(blackFade, false);
    closePagePressed = false;

    if (Platform::UI::Image* backdrop = BackdropImage(blackFade)) {
        backdrop->color.a = 0.0f;
        showTweens.Add(TweenExtensions::DoFade(*backdrop, BACKDROP_ALPHA, BACKDROP_IN_SECONDS));
    }

    SetContentActive(false);
    if (backOutlineImage) backOutlineImage->SetFillAmount(0.0f);
    if (backInsideImage) backInsideImage->SetFillAmount(0.0f);
    if (Platform::UI::Image* outline = backOutlineImage.Get()) {
        showTweens.Add(TweenExtensions::DoFillAmount(*outline, 1.0f, FILL_SECONDS).OnComplete([self] {
            if (self) self->SetContentActive(true);
        }));
    } else {
        SetContentActive(true);
    }
    if (Platform::UI::Image* inside = backInsideImage.Get()) {
        showTweens.Add(TweenExtensions::DoFillAmount(*inside, 1.0f, FILL_SECONDS).SetDelay(FILL_SECONDS));
    }

    if (tapToContinueText) TweenExtensions::SetScale(tapToContinueText->transform(), 0.0f);

    // After the skip button has popped: the hint's pop starts and the page reports opened.
    auto afterSkip = [self] {
        if (!self) return;
        auto hintDone = [self] {
            if (self) SetButtonEnabled(self->blackFade, true);
        };
        if (Platform::UI::Text* hint = self->tapToContinueText.Get()) {
            self->showTweens.Add(TweenExtensions::Pop(hint->transform(), HINT_DELAY, POP_SECONDS).OnComplete(hintDone));
        } else {
            self->showTweens.Add(Tween::DelayedCall(HINT_DELAY + POP_SECONDS, hintDone).SetOwner(*self.Get()));
        }
        self->NotifyOpened();
    };
    if (Platform::UI::Button* skip = skipButton.Get()) {
        showTweens.Add(TweenExtensions::Pop(skip->transform(), 0.0f, POP_SECONDS).OnComplete(afterSkip));
    } else {
        showTweens.Add(Tween::DelayedCall(POP_SECONDS, afterSkip).SetOwner(*this));
    }
}

void UIGameOver::PlayHideAnimation() {
    showTweens.KillAll();
    SetButtonEnabled(blackFade, false);
    if (hideTweens.ActiveCount() > 0) return;  // already closing: keep the first timing

    Handle<UIGameOver> self(this);
    if (tapToContinueText) {
        hideTweens.Add(TweenExtensions::DoScale(tapToContinueText->transform(), 0.0f, HIDE_SCALE_SECONDS).SetEasing(Ease::Type::SineIn));
    }
    if (skipButton) {
        hideTweens.Add(TweenExtensions::DoScale(skipButton->transform(), 0.0f, HIDE_SCALE_SECONDS).SetEasing(Ease::Type::SineIn));
    }
    if (Platform::UI::Image* inside = backInsideImage.Get()) {
        hideTweens.Add(TweenExtensions::DoFillAmount(*inside, 0.0f, FILL_SECONDS).SetDelay(0.1f).OnComplete([self] {
            if (self) self->SetContentActive(false);
        }));
    }
    if (Platform::UI::Image* outline = backOutlineImage.Get()) {
        hideTweens.Add(TweenExtensions::DoFillAmount(*outline, 0.0f, FILL_SECONDS).SetDelay(0.4f));
    }
    auto closed = [self] {
        if (self) self->NotifyClosed();
    };
    if (Platform::UI::Image* backdrop = BackdropImage(blackFade)) {
        hideTweens.Add(TweenExtensions::DoFade(*backdrop, 0.0f, BACKDROP_OUT_SECONDS).SetDelay(0.5f).OnComplete(closed));
    } else {
        hideTweens.Add(Tween::DelayedCall(0.5f + BACKDROP_OUT_SECONDS, closed).SetOwner(*this));
    }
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
    auto answered = std::make_shared<bool>(false);
    PageServices::ShowRewardedVideo(token, REWARDED_DELAY, [self, answered](bool success) {
        // One answer per request: a second one must not skip or reload again.
        if (!self || *answered) return;
        *answered = true;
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
