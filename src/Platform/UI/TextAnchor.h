// Where content sits inside a rect: text in its label, children in a layout group.
#pragma once

#include "Platform/Engine/Math.h"

namespace Platform::UI {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// The anchor as fractions of the free room: x from the left, y from the top (0, 0.5 or 1).
inline Engine::Vector2 AnchorFractions(TextAnchor a) {
    const int i = static_cast<int>(a);
    const int column = i % 3, row = i / 3;
    return {static_cast<float>(column) * 0.5f, static_cast<float>(row) * 0.5f};
}

}  // namespace Platform::UI
