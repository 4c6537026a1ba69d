// Base of everything drawn in the world: an enabled flag (the component's), a colour and a draw
// layer. The drawing itself is done by the render system, which walks the active renderers.
#pragma once

#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"

namespace Platform::Render {

class Renderer : public Engine::Component {
public:
    Engine::Color color = Engine::Color::White();
    // Which procedural art to draw ("Boat", "Swimmer", "Coin", "Rock", ...); the render
    // system's art table decides how each looks.
    std::string art;
    int sortingOrder = 0;  // higher draws on top within the world layer
    bool IsVisible() const { return IsActiveAndEnabled(); }
};

}  // namespace Platform::Render
