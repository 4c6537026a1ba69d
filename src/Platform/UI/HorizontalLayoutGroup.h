// Children placed from the left to the right.
#pragma once

#include <string>

#include "Platform/UI/LayoutGroup.h"

namespace Platform::UI {

class HorizontalLayoutGroup final : public LayoutGroup {
public:
    int Axis() const override { return 0; }
    std::string TypeName() const override { return "Platform::UI::HorizontalLayoutGroup"; }
};

}  // namespace Platform::UI
