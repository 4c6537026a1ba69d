// Panel sizes by the number of characters they hold (reference pixels).
#pragma once

#include <array>

#include "Platform/Engine/Math.h"

namespace Kestrel::CoveRun {

class UIHelper {
public:
    static constexpr float PANEL_HEIGHT = 115.0f;
    static constexpr std::array<Platform::Engine::Vector2, 6> PANEL_SIZES{{
        {200, 115}, {215, 115}, {240, 115}, {268, 115}, {285, 115}, {300, 115},
    }};

    // PANEL_SIZES[charactersCount] for 0..5; the last (widest) entry for any other count.
    static Platform::Engine::Vector2 GetPanelSize(int charactersCount);
};

}  // namespace Kestrel::CoveRun
