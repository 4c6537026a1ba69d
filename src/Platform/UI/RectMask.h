// Clips the subtree to this element's rect, for drawing and for the pointer (a scroll view's
// viewport): a list row scrolled out of sight can be neither seen nor tapped.
#pragma once

#include <string>

#include "Platform/Engine/Component.h"

namespace Platform::UI {

class RectMask : public Engine::Component {
public:
    std::string TypeName() const override { return "Platform::UI::RectMask"; }
};

}  // namespace Platform::UI
