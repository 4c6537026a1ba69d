// Keeps its RectTransform on the safe area: anchors at the safe rect's share of the viewport,
// no offsets. Meant for a page's content rect placed directly under its root canvas (which
// spans the viewport). Applied when enabled and again every frame, so rotations and resizes
// are followed.
#pragma once

#include <string>

#include "Platform/Engine/Component.h"

namespace Platform::UI {

class RectTransform;

class SafeAreaFitter : public Engine::Component {
public:
    // Fits `rect` to the current safe area once (for code that registers rects itself).
    static void Fit(RectTransform& rect);

    void OnEnable() override;
    void LateUpdate() override;

    std::string TypeName() const override { return "Platform::UI::SafeAreaFitter"; }
};

}  // namespace Platform::UI
