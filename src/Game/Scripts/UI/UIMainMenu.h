// The main menu over a loaded level: a pulsing tap-to-play label, the store, vibration and
// sound buttons sliding in from the side, and (through the heads-up page) the coin balance.
// A press anywhere on the page outside its buttons raises OnTapToPlay, which starts the level.
//
// Show: the label pops 0 -> 1.2 -> 1 (0.35 s CubicOut, 0.2 s CubicIn) and then pulses 1 <-> 1.05
// (0.45 s QuadIn up, 0.45 s QuadOut down, unscaled time); the buttons slide in; opened at once.
// Hide: the label vanishes at once, the buttons slide out, closed HIDDEN_PAGE_DELAY later.
#pragma once

#include "Platform/Engine/Event.h"
#include "Platform/Engine/Object.h"
#include "Platform/TemplateCore/TweenHandle.h"
#include "Platform/TemplateCore/UIPage.h"
#include "Platform/UI/IPointerDownHandler.h"

namespace Platform::UI {
class RectTransform;
}

namespace Kestrel {

namespace CoveRun {
class UIPersistent;
}
class UIMainMenuButton;

class UIMainMenu : public Platform::TemplateCore::UIPage, public Platform::UI::IPointerDownHandler {
public:
    // Seconds of scaled time from the start of the hide to the report that the page has closed.
    const float HIDDEN_PAGE_DELAY = 0.55f;
    static constexpr float TAP_POP_PEAK = 1.2f;
    static constexpr float TAP_POP_UP_SECONDS = 0.35f;
    static constexpr float TAP_POP_DOWN_SECONDS = 0.2f;
    static constexpr float TAP_HIDE_UP_SECONDS = 0.2f;
    static constexpr float TAP_HIDE_DOWN_SECONDS = 0.35f;
    static constexpr float PULSE_SCALE = 1.05f;
    static constexpr float PULSE_HALF_SECONDS = 0.45f;  // unscaled

    // Scene data.
    Platform::Engine::Handle<Platform::UI::RectTransform> tapToPlayRect;
    Platform::Engine::Handle<UIMainMenuButton> storeButton;
    Platform::Engine::Handle<UIMainMenuButton> vibrationButton;
    Platform::Engine::Handle<UIMainMenuButton> soundButton;
    Platform::Engine::Handle<Platform::UI::RectTransform> safeArea;

    // Raised by a press on the page; the game flow starts the level.
    Platform::Engine::Event<> OnTapToPlay;

    void Initialise() override;
    void PlayShowAnimation() override;
    void PlayHideAnimation() override;

    void ShowTapToPlay(bool immediately);
    void HideTapToPlayText(bool immediately);

    // A press that lands on the page itself (its buttons take their own presses).
    void OnPointerDown(const Platform::UI::PointerEventData& eventData) override;
    // Raises OnTapToPlay while the page is displayed (what a press on the page does).
    void TapToPlay();
    // Whether a page in front of the menu still holds the screen: the level complete, game
    // over or store page, or any page that is closing. The game flow shows the menu while
    // such a page is still animating out; a press that lands on the menu meanwhile (the second
    // tap of a double tap on continue) must not start the level, nor open the store, under it.
    bool IsCoveredByAnotherPage() const;

    bool IsPulsing() const { return tapToPlayPingPong.IsActive(); }
    // Between a hide request and the report that the page has closed.
    bool IsClosing() const { return hideDelay.IsActive(); }

    void OnDestroy() override;

    std::string TypeName() const override { return "Kestrel::UIMainMenu"; }

private:
    void StartPulse();

    Platform::TemplateCore::TweenHandle tapToPlayPingPong;
    // The label's pop in or out: stopped with the pulse, so a hide during the pop does not let
    // the label grow back (and pulse) on a page that is going away.
    Platform::TemplateCore::TweenHandle tapToPlayPop;
    Platform::TemplateCore::TweenHandle hideDelay;
    Platform::Engine::Handle<CoveRun::UIPersistent> uiPersistent;
};

}  // namespace Kestrel
