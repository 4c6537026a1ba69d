// Base of everything the UI draws (images, text). A graphic on an object with a RectTransform
// fills that rect. The renderer draws DrawColor(), times the alpha of the canvas groups above.
#pragma once

#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"

namespace Platform::UI {

class RectTransform;

class Graphic : public Engine::Component {
public:
    Engine::Color color = Engine::Color::White();  // RGBA 0..1; the designer's colour
    // Whether this graphic takes the pointer. Off for decorations that must let taps through.
    bool raycastTarget = true;

    // Set by a button's transition (pressed or disabled tint); white when none applies.
    Engine::Color StateTint() const { return stateTint_; }
    void SetStateTint(Engine::Color tint) { stateTint_ = tint; }
    // color x state tint, per channel: what the renderer draws before group alpha.
    Engine::Color DrawColor() const;

    RectTransform* GetRectTransform() const;

    std::string TypeName() const override { return "Platform::UI::Graphic"; }

private:
    Engine::Color stateTint_ = Engine::Color::White();
};

}  // namespace Platform::UI
