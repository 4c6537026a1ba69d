// A tappable button: a click (down and up over it, no drag in between) raises onClick when
// the button is interactable and every canvas group above allows interaction. A button that
// cannot click still takes the press, so a tap on it never falls through to the page behind.
//
// Feedback: while held, the target graphic (the Graphic on the same object unless set) is
// tinted with colors.pressed; while not interactable, with colors.disabled. The renderer reads
// it through Graphic::DrawColor(). Each click is journalled as "button" {name}.
#pragma once

#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Event.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Object.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/IPointerClickHandler.h"
#include "Platform/UI/IPointerDownHandler.h"
#include "Platform/UI/IPointerUpHandler.h"

namespace Platform::UI {

class Button : public Engine::Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
public:
    using ButtonClickedEvent = Engine::Event<>;

    enum class Transition { None, ColorTint };
    enum class SelectionState { Normal, Pressed, Disabled };

    struct ColorBlock {
        Engine::Color normal = Engine::Color::White();
        Engine::Color pressed{0.784f, 0.784f, 0.784f, 1.0f};
        Engine::Color disabled{0.784f, 0.784f, 0.784f, 0.5f};
    };

    bool interactable = true;
    ButtonClickedEvent onClick;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Engine::Handle<Graphic> targetGraphic;

    // interactable, and allowed by every canvas group above.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }
    SelectionState CurrentState() const;
    // The tint the transition applies now (white without a transition).
    Engine::Color CurrentTint() const;

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerClick(const PointerEventData& eventData) override;

    std::string TypeName() const override { return "Platform::UI::Button"; }

private:
    void ApplyTint();
    bool pressed_ = false;
};

}  // namespace Platform::UI
