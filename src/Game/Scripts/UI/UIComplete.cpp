/*
 * Runs the win page from its show through to the payout. Each show resets the state,
 * closePagePressed then lets a single exit through, and the multiply exit walks multiplyStep from
 * WaitingForHub through WaitingForVideo, Rewarded and Multiplied to Paid. Every delayed step of
 * that flow first checks that multiplyStep still holds the value it expects, so repeated or late
 * callbacks fall through. Callbacks hold a Handle to the page, not a bare pointer, and test it
 * because the page may be gone when they run.
 */
#include "Game/Scripts/UI/UIComplete.h"

#include <cmath>

#include "Game/Scripts/Controllers/GameController.h"
#include "Game/Scripts/Controllers/LevelController.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Transform.h"
#include "Platform/TemplateCore/AudioController.h"
#include "Platform/TemplateCore/CurrencyPanel.h"
#include "Platform/TemplateCore/FloatingCloud.h"
#include "Platform/TemplateCore/Tween.h"
#include "Platform/TemplateCore/TweenExtensions.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"
#include "Game/Scripts/UI/PageServices.h"
#include "Game/Scripts/UI/ResultPanelAnimation.h"

namespace Kestrel {

using Platform::Engine::GameObject;
using Platform::Engine::Handle;
using Platform::TemplateCore::Tween;
using Platform::TemplateCore::TweenExtensions;
using CoveRun::GameController;
using CoveRun::LevelController;

namespace {
// The balance swells to 1.1 times its size in 0.2 s and settles back in another 0.2 s, so the
// payment follows about 0.4 s after the coins land.
constexpr float BALANCE_PUSH_SCALE = 1.1f;
constexpr float BALANCE_PUSH_SECONDS = 0.2f;
}  // namespace

using namespace ResultPanelAnimation;

// The balance display may be a currency panel; it then follows the coins from the start.
Platform::TemplateCore::CurrencyPanel* UIComplete::BalancePanel() const {
    // Callers must test the result: a scene without a balance rect gives null here.
    return globalCoinsBalanceRect ? globalCoinsBalanceRect->GetComponent<Platform::TemplateCore::CurrencyPanel>() : nullptr;
}

void UIComplete::Initialise() {
    if (Platform::TemplateCore::CurrencyPanel* balance = BalancePanel()) balance->Initialise();
    BindClick(replayButton, replayListener, this, &UIComplete::ReplayButton);
    BindClick(getX3Button, multiplyListener, this, &UIComplete::MultiplyRewardButton);
}

// Takes a plain pointer so that callers can pass a handle's Get() without checking it first.
void UIComplete::SetActive(GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

void UIComplete::PlayShowAnimation() {
    // A show may begin while a hide is still running. Its leftover tweens would go on shrinking
    // the panel, and its last step would report closed on a page that has just come up.
    hideTweens.KillAll();
    showTweens.KillAll();
    rewardLabelTween.Kill();
    Handle<UIComplete> self(this);

    // The backdrop stays off until the hint has popped in, so an early tap cannot continue by
    // accident.
    SetButtonEnabled(blackFade, false);
    closePagePressed = false;
    interstitialAfterClose = false;
    // A hub or video answer still pending from an earlier show does nothing while the step is
    // None.
    multiplyStep = MultiplyStep::None;
    if (Platform::TemplateCore::CurrencyPanel* balance = BalancePanel()) balance->Redraw();

    PlayPanelShow(showTweens, PanelParts(), BACKDROP_ALPHA);

    SetActive(levelCompletePaticleObj.Get(), true);

    // Stars with an index below starsAmount are lit and the rest turned off: with 2 stars and
    // three images, 0 and 1 are on and 2 is off. An amount above the list size lights them all,
    // zero or less lights none.
    for (std::size_t i = 0; i < starsImagesList.size(); ++i) {
        if (Platform::UI::Image* star = starsImagesList[i].Get()) star->gameObject().SetActive(static_cast<int>(i) < starsAmount);
    }

    const int coins = LevelController::CoinsPickedAmount();
    multiplyOffered = false;
    // With no coins there is nothing to double, so the ad is not even asked for and
    // multiplyOffered stays false.
    if (coins <= 0) {
        if (coinsImage) coinsImage->gameObject().SetActive(false);
        if (getX3Button) getX3Button->gameObject().SetActive(false);
    } else {
        if (Platform::UI::Image* group = coinsImage.Get()) {
            group->gameObject().SetActive(true);
            showTweens.Add(TweenExtensions::Pop(group->transform(), 0.3f, POP_SECONDS));
        }
        if (coinsText) coinsText->text = std::to_string(coins);
        // The offer needs both a ready video and an ad unit name, because MultiplyRewardButton
        // registers the view under that name.
        const std::optional<std::string> adUnit = PageServices::LoadedRewardedAdUnit();
        multiplyOffered = PageServices::IsRewardedVideoReady() && adUnit.has_value();
        if (Platform::UI::Button* multiply = getX3Button.Get()) {
            // Both switches are needed on a repeated show: a multiply press deactivates the
            // object, and the hide disables the button.
            multiply->gameObject().SetActive(multiplyOffered);
            multiply->SetEnabled(multiplyOffered);
            showTweens.Add(TweenExtensions::Pop(multiply->transform(), 0.4f, POP_SECONDS));
        }
    }

    if (Platform::UI::Button* replay = replayButton.Get()) {
        replay->gameObject().SetActive(true);
        replay->SetEnabled(true);
        showTweens.Add(TweenExtensions::Pop(replay->transform(), 0.4f, POP_SECONDS).OnComplete([self] {
            if (self) self->NotifyOpened();
        }));
    } else {
        // Without a replay button a timer of the same length reports opened, at 0.4 + 0.3 = 0.7 s,
        // so the page never waits for a missing object.
        showTweens.Add(Tween::DelayedCall(0.4f + POP_SECONDS, [self] {
                           if (self) self->NotifyOpened();
                       }).SetOwner(*this));
    }

    // Shared by both branches below, so the backdrop button comes on at the same moment with or
    // without a hint text.
    auto hintDone = [self] {
        if (self) SetButtonEnabled(self->blackFade, true);
    };
    if (Platform::UI::Text* hint = tapToContinueText.Get()) {
        showTweens.Add(TweenExtensions::Pop(hint->transform(), HINT_DELAY, POP_SECONDS).OnComplete(hintDone));
    } else {
        showTweens.Add(Tween::DelayedCall(HINT_DELAY + POP_SECONDS, hintDone).SetOwner(*this));
    }
}

void UIComplete::PlayHideAnimation() {
    // The show's late steps (the hint popping in, the backdrop button coming on) must not run
    // on a page that is going away.
    showTweens.KillAll();
    SetButtonEnabled(blackFade, false);
    SetButtonEnabled(replayButton, false);
    SetButtonEnabled(getX3Button, false);
    if (hideTweens.ActiveCount() > 0) return;  // already closing: keep the first timing

    Handle<UIComplete> self(this);
    // An unset handle becomes a null transform, which keeps the list of parts and delays below
    // fixed in shape.
    auto at = [](auto& handle) { return handle ? &handle->transform() : nullptr; };
    PlayPanelHide(hideTweens, PanelParts(),
                  {{at(tapToContinueText), 0.0f}, {at(replayButton), 0.1f}, {at(getX3Button), 0.1f}, {at(coinsImage), 0.2f}}, *this,
                  [self] {
                      if (!self) return;
                      self->NotifyClosed();
                      // The ad break comes once the panel has gone, never over it.
                      if (self->interstitialAfterClose) {
                          // Cleared before the call so that one continue gives one interstitial
                          // occasion.
                          self->interstitialAfterClose = false;
                          PageServices::ShowInterstitialIfNeeded();
                      }
                  });
}

ResultPanelAnimation::Parts UIComplete::PanelParts() const { return {blackFade, backOutlineImage, backInsideImage, backObject}; }

void UIComplete::NoThanksButton() {
    if (closePagePressed) return;
    closePagePressed = true;
    PlayButtonSound();
    // Set, like the flag below, before the game controller is called, so a hide or quit started
    // from inside that call already finds the final state.
    multiplyStep = MultiplyStep::Paid;
    interstitialAfterClose = true;  // offered when the page has closed
    if (GameController* game = GameController::Instance()) game->OnLevelCompletePanelClosed();
    PageServices::CountLevelCompleted();
}

// A press that passes the guard finds multiplyStep at None, since the exits that move it also set
// closePagePressed. A quit after replay therefore pays nothing.
void UIComplete::ReplayButton() {
    if (closePagePressed) return;
    closePagePressed = true;
    PlayButtonSound();
    if (GameController* game = GameController::Instance()) game->OnReplayButtonPressed();
}

void UIComplete::MultiplyRewardButton() {
    if (closePagePressed) return;
    closePagePressed = true;
    if (getX3Button) getX3Button->gameObject().SetActive(false);
    PlayButtonSound();

    // Asked again because the video offered at the show may have gone by now; the player then gets
    // the base reward instead of a dead button.
    const std::optional<std::string> adUnit = PageServices::LoadedRewardedAdUnit();
    if (!adUnit || !PageServices::IsRewardedVideoReady()) {
        OnRewardedVideoFinished(false);
        return;
    }
    const std::string token = PageServices::NewOneTimeToken();
    // Set before the request goes out, so that an answer arriving within the call passes the step
    // check.
    multiplyStep = MultiplyStep::WaitingForHub;
    Handle<UIComplete> self(this);
    PageServices::RegisterRewardedView(*adUnit, token, [self, token] {
        // Whatever the hub answered, the video is shown.
        if (!self || self->multiplyStep != MultiplyStep::WaitingForHub) return;
        // Moving on first means a second hub answer no longer matches WaitingForHub and cannot
        // show a second video.
        self->multiplyStep = MultiplyStep::WaitingForVideo;
        PageServices::ShowRewardedVideo(token, REWARDED_DELAY, [self](bool success) {
            if (self && self->multiplyStep == MultiplyStep::WaitingForVideo) self->OnRewardedVideoFinished(success);
        });
    });
}

void UIComplete::OnRewardedVideoFinished(bool success) {
    if (!success) {
        // No video, a failed one or one closed early: the base reward and the next level.
        multiplyStep = MultiplyStep::Paid;
        if (GameController* game = GameController::Instance()) game->OnLevelCompletePanelClosed();
        return;
    }
    // From here until the coins arrive, a quit pays the doubled reward.
    multiplyStep = MultiplyStep::Rewarded;
    Handle<UIComplete> self(this);
    // Used for the label only: 7 coins count up to +14. The reward itself is multiplied later, in
    // OnCoinsArrived or on quit.
    const float doubled = REWARD_MULTIPLIER * static_cast<float>(LevelController::CoinsPickedAmount());
    ShowRewardLabel(doubled, false, COUNT_UP_SECONDS, [self] {
        if (!self || self->multiplyStep != MultiplyStep::Rewarded) return;
        Platform::UI::RectTransform* from = self->coinsText ? self->coinsText->GetComponent<Platform::UI::RectTransform>() : nullptr;
        const bool flying = Platform::TemplateCore::FloatingCloud::SpawnCurrency(
            COIN_CLOUD, from, self->globalCoinsBalanceRect.Get(), FLYING_COINS, "", [self] {
                if (self) self->OnCoinsArrived();
            });
        // Without the effect the coins would never land and the reward never be paid.
        if (!flying) self->OnCoinsArrived();
    });
}

// The guard keeps the factor from being applied twice if the arrival is reported again or a quit
// has already applied it.
void UIComplete::OnCoinsArrived() {
    if (multiplyStep != MultiplyStep::Rewarded) return;
    LevelController::MultiplyReward(REWARD_MULTIPLIER);
    // Recorded before the balance animation, so a quit during the push pays without multiplying
    // again.
    multiplyStep = MultiplyStep::Multiplied;
    Handle<UIComplete> self(this);
    auto pay = [self] {
        if (self) self->PayReward();
    };
    if (Platform::UI::RectTransform* balance = globalCoinsBalanceRect.Get()) {
        TweenExtensions::DoPushScale(balance->transform(), BALANCE_PUSH_SCALE, 1.0f, BALANCE_PUSH_SECONDS, BALANCE_PUSH_SECONDS)
            .OnComplete(pay);
    } else {
        pay();
    }
}

// Reached from the end of the balance push and from a quit; the first one moves the step to Paid
// and the other returns.
void UIComplete::PayReward() {
    if (multiplyStep != MultiplyStep::Multiplied) return;
    multiplyStep = MultiplyStep::Paid;
    if (GameController* game = GameController::Instance()) game->OnLevelCompletePanelClosed();
}

void UIComplete::ShowRewardLabel(float rewardAmounts, bool /*immediately*/, float duration, std::function<void()> onComplted) {
    rewardLabelTween.Kill();
    if (coinsText) coinsText->text = "+0";
    Handle<Platform::UI::Text> label = coinsText;
    // The value is cut, not rounded: 13.9 shows as +13, so +14 appears only once the count gets
    // there. The label has its own handle because it may be destroyed separately from the page.
    rewardLabelTween = Tween::DoFloat(0.0f, rewardAmounts, duration, [label](float value) {
                           if (label) label->text = "+" + std::to_string(static_cast<int>(std::trunc(value)));
                       })
                           .SetOwner(*this)
                           .OnComplete(std::move(onComplted));
}

void UIComplete::OnApplicationQuit() {
    // The reward was earned (video watched) but the coins are still in the air: pay now, as the
    // end of the flight would have. Before the reward, or after payment, there is nothing owed.
    if (multiplyStep == MultiplyStep::Rewarded) {
        Platform::Engine::Log::Info("[UI Module] Paying the doubled reward before the game closes.");
        LevelController::MultiplyReward(REWARD_MULTIPLIER);
        multiplyStep = MultiplyStep::Multiplied;
    }
    // A quit during the coin flight falls through from the block above and goes from Rewarded to
    // Paid in one call; a quit during the balance push enters here.
    if (multiplyStep == MultiplyStep::Multiplied) PayReward();
}

void UIComplete::OnDestroy() {
    showTweens.KillAll();
    hideTweens.KillAll();
    // The label's count is in neither group, so it needs its own kill.
    rewardLabelTween.Kill();
}

}  // namespace Kestrel
