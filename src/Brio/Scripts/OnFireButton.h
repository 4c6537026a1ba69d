// The cross-promotion's button: it fires its click a tenth of a second after a tap (the press
// shows first) and ignores further taps for half a second, so a double tap opens one app.
#pragma once

#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Event.h"
#include "Platform/Engine/Routine.h"
#include "Platform/UI/IPointerClickHandler.h"

class OnFireButton : public Platform::Engine::Component, public Platform::UI::IPointerClickHandler {
public:
    using ButtonClickedEvent = Platform::Engine::Event<>;

    static constexpr float CLICK_DELAY = 0.1f;   // seconds of game time
    static constexpr float BLOCK_PERIOD = 0.5f;  // seconds of game time

    bool interactable = true;

    ButtonClickedEvent& onClick() { return m_onClick; }
    void onClick(ButtonClickedEvent value) { m_onClick = std::move(value); }
    bool IsBlocked() const { return blockInput; }

    void OnPointerClick(const Platform::UI::PointerEventData& eventData) override;
    // Its routines stop with the object; a button shown again must not stay blocked.
    void OnDisable() override { blockInput = false; }

    std::string TypeName() const override { return "OnFireButton"; }

private:
    void Press();
    Platform::Engine::Routine InvokeOnClickAction();
    Platform::Engine::Routine BlockInputTemporarily();

    ButtonClickedEvent m_onClick;
    bool blockInput = false;
};
