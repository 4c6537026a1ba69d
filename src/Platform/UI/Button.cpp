/*
 * Derives a selection state from the press flag, the button's own switch and the canvas groups
 * above, then pushes the matching tint to the target graphic. Pointer down and up change the flag
 * and retint at once, while LateUpdate picks up changes made elsewhere. A click takes its own
 * path: it checks the state again, journals and then invokes the listeners.
 */
#include "Platform/UI/Button.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/UI/CanvasGroup.h"

namespace Platform::UI {

bool Button::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

Button::SelectionState Button::CurrentState() const {
    // Disabled outranks a held press. The press flag survives underneath, so a button enabled
    // again while still held shows Pressed.
    if (!IsInteractable()) return SelectionState::Disabled;
    return pressed_ ? SelectionState::Pressed : SelectionState::Normal;
}

Engine::Color Button::CurrentTint() const {
    if (transition != Transition::ColorTint) return Engine::Color::White();
    switch (CurrentState()) {
        case SelectionState::Pressed: return colors.pressed;
        case SelectionState::Disabled: return colors.disabled;
        case SelectionState::Normal: break;
    }
    return colors.normal;
}

void Button::Awake() {
    // A target assigned before Awake is kept.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    ApplyTint();
}

// Interactable flags and groups change from anywhere; the tint catches up once a frame.
void Button::LateUpdate() { ApplyTint(); }

void Button::OnDisable() {
    // The event system skips inactive components, so a button disabled while held would miss its
    // pointer-up and come back looking pressed.
    pressed_ = false;
    if (Graphic* g = targetGraphic.Get()) g->SetStateTint(Engine::Color::White());
}

void Button::ApplyTint() {
    if (Graphic* g = targetGraphic.Get()) g->SetStateTint(CurrentTint());
}

void Button::OnPointerDown(const PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    pressed_ = true;
    ApplyTint();
}

void Button::OnPointerUp(const PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    // Recorded before the listeners run, so this entry precedes theirs and the name is read before
    // a listener can destroy the object.
    Engine::Journal::Record("button", {{"name", gameObject().Name()}});
    onClick.Invoke();
}

}  // namespace Platform::UI
