// Builds the surviving "OnFireCanvas": the cross-promotion alert and the tile template its
// list is filled from. Hidden (canvas disabled) until the pacing shows it.
#pragma once

#include "Platform/Engine/GameObject.h"

namespace App {

class OnFireCanvasBuilder {
public:
    // The object template of one game tile.
    static constexpr const char* TILE_TEMPLATE = "OnFireOtherGame";

    // Registers the tile template and builds the canvas (once: an existing one is returned).
    static Platform::Engine::GameObject* Build();
};

}  // namespace App
