// Resizes an element with a layout group to what its children need, so a list grows with its
// tiles and a scroll view knows how far it can go. The size grows away from the pivot (a
// top-pivoted list grows downwards).
#pragma once

#include <string>

#include "Platform/Engine/Component.h"

namespace Platform::UI {

class ContentSizeFitter : public Engine::Component {
public:
    enum class FitMode { Unconstrained, PreferredSize };

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    // Applies the layout group's preferred size on the fitted axes (no group: nothing).
    void Fit();

    std::string TypeName() const override { return "Platform::UI::ContentSizeFitter"; }
};

}  // namespace Platform::UI
