// The input switch of a canvas: while enabled, the canvas's elements can take the pointer.
// A root canvas without one takes no input at all. On a canvas nested in another, a disabled
// one switches off input for that subtree only.
#pragma once

#include <string>

#include "Platform/Engine/Component.h"

namespace Platform::UI {

class GraphicRaycaster : public Engine::Component {
public:
    std::string TypeName() const override { return "Platform::UI::GraphicRaycaster"; }
};

}  // namespace Platform::UI
