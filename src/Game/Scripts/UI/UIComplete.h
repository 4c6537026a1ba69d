// The page shown when a level is won: over a darkened backdrop a panel fills in with the stars
// earned, the coins picked, a replay button and, when a rewarded video is available, a button
// that doubles the coins. A "tap to continue" hint pops in two seconds later, and from then on
// a tap on the backdrop continues.
//
// Exits (the first one chosen wins; every later tap is ignored until the next show):
//   continue  NoThanksButton: the coins are paid, the hub counts the level, an interstitial may follow
//   replay    ReplayButton: the same level again, nothing paid
//   multiply  MultiplyRewardButton: register the view, watch the video; on its reward the label
//             counts up to twice the coins, coins fly to the balance, and twice the coins are paid
//
// Show timeline (scaled s): the shared panel show (ResultPanelAnimation), coins pop 0.3-0.6,
// multiply and replay pop 0.4-0.7 (opened at 0.7), hint pop 2.0-2.3 (backdrop button on). Hide:
// the shared panel hide with the hint out at once, buttons after 0.1 and coins after 0.2 (closed
// at 0.7). Continue's interstitial occasion waits for the close, so no ad break covers the panel.
#pragma once

#include <functional>
#include <vector>

#include "Platform/Engine/Object.h"
#include "Platform/TemplateCore/TweenGroup.h"
#include "Platform/TemplateCore/TweenHandle.h"
#include "Platform/TemplateCore/UIPage.h"
#include "Game/Scripts/UI/ResultPanelAnimation.h"

namespace Platform::UI {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace Platform::UI

namespace Platform::TemplateCore {
class CurrencyPanel;
}

namespace Kestrel {

class UIComplete : public Platform::TemplateCore::UIPage {
public:
    static constexpr float BACKDROP_ALPHA = 0.75f;
    static constexpr float REWARD_MULTIPLIER = 2.0f;
    static constexpr int FLYING_COINS = 15;
    static constexpr float COUNT_UP_SECONDS = 0.3f;
    static constexpr float REWARDED_DELAY = 0.5f;
    static constexpr const char* COIN_CLOUD = "Coin";

    // Scene data.
    Platform::Engine::Handle<Platform::UI::Button> blackFade;
    Platform::Engine::Handle<Platform::UI::Image> backOutlineImage;
    Platform::Engine::Handle<Platform::UI::Image> backInsideImage;
    Platform::Engine::Handle<Platform::Engine::GameObject> backObject;
    std::vector<Platform::Engine::Handle<Platform::UI::Image>> starsImagesList;
    Platform::Engine::Handle<Platform::UI::Image> coinsImage;
    Platform::Engine::Handle<Platform::UI::Text> coinsText;
    Platform::Engine::Handle<Platform::UI::RectTransform> globalCoinsBalanceRect;
    Platform::Engine::Handle<Platform::UI::Button> replayButton;
    Platform::Engine::Handle<Platform::UI::Button> getX3Button;
    Platform::Engine::Handle<Platform::UI::Text> tapToContinueText;
    Platform::Engine::Handle<Platform::Engine::GameObject> levelCompletePaticleObj;

    int StarsAmount() const { return starsAmount; }
    void SetStarsAmount(int stars) { starsAmount = stars; }
    bool ClosePagePressed() const { return closePagePressed; }
    // Whether the multiply button was offered at the last show.
    bool IsMultiplyOffered() const { return multiplyOffered; }

    void Initialise() override;
    void PlayShowAnimation() override;
    void PlayHideAnimation() override;

    void NoThanksButton();
    void ReplayButton();
    void MultiplyRewardButton();
    // The names the first scene data used.
    void OnContinueButtonPressed() { NoThanksButton(); }
    void OnReplayButtonPressed() { ReplayButton(); }

    // Counts the label up from "+0" to "+" `rewardAmounts` over `duration` seconds; `immediately`
    // is not used.
    void ShowRewardLabel(float rewardAmounts, bool immediately, float duration, std::function<void()> onComplted);

    // Closing the window in the middle of the multiply flow pays what the player has earned.
    void OnApplicationQuit() override;
    void OnDestroy() override;

    std::string TypeName() const override { return "Kestrel::UIComplete"; }

private:
    // Where the multiply flow is, so that a quit can finish it and no step runs twice.
    enum class MultiplyStep { None, WaitingForHub, WaitingForVideo, Rewarded, Multiplied, Paid };

    ResultPanelAnimation::Parts PanelParts() const;
    Platform::TemplateCore::CurrencyPanel* BalancePanel() const;
    void OnRewardedVideoFinished(bool success);
    void OnCoinsArrived();
    void PayReward();
    void SetActive(Platform::Engine::GameObject* object, bool active);

    int starsAmount = 1;
    bool closePagePressed = false;
    bool multiplyOffered = false;
    bool interstitialAfterClose = false;
    MultiplyStep multiplyStep = MultiplyStep::None;
    Platform::TemplateCore::TweenGroup showTweens;
    Platform::TemplateCore::TweenGroup hideTweens;
    Platform::TemplateCore::TweenHandle rewardLabelTween;
    int replayListener = 0;
    int multiplyListener = 0;
};

}  // namespace Kestrel
