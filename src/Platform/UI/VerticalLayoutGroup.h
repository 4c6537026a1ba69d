// Children stacked from the top down.
#pragma once

#include <string>

#include "Platform/UI/LayoutGroup.h"

namespace Platform::UI {

class VerticalLayoutGroup final : public LayoutGroup {
public:
    int Axis() const override { return 1; }
    std::string TypeName() const override { return "Platform::UI::VerticalLayoutGroup"; }
};

}  // namespace Platform::UI
