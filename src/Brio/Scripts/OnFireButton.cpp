/*
 * Turns a left tap into one delayed click. The tap sets the block, then two separate routines run
 * the click and lift the block.
 */
#include "Brio/Scripts/OnFireButton.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/UI/PointerEventData.h"

void OnFireButton::OnPointerClick(const Platform::UI::PointerEventData& eventData) {
    if (eventData.button != Platform::UI::PointerEventData::InputButton::Left || !interactable || blockInput) return;
    blockInput = true;
    Platform::Engine::Journal::Record("button", {{"name", gameObject().Name()}});
    Press();
    // Runs beside the click routine, so the block counts from the tap: it lifts 0.4 seconds after
    // the click fires.
    StartCoroutine(BlockInputTemporarily());
}

void OnFireButton::Press() {
    if (!IsActiveAndEnabled()) return;
    StartCoroutine(InvokeOnClickAction());
}

Platform::Engine::Routine OnFireButton::InvokeOnClickAction() {
    co_await Platform::Engine::Wait{CLICK_DELAY};
    m_onClick.Invoke();
}

Platform::Engine::Routine OnFireButton::BlockInputTemporarily() {
    co_await Platform::Engine::Wait{BLOCK_PERIOD};
    blockInput = false;
}
