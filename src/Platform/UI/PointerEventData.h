// What a UI pointer notification tells its handler. Positions are screen pixels of the game
// viewport (origin top-left), as Input reports them. Object pointers are valid during the call.
#pragma once

#include "Platform/Engine/Math.h"

namespace Platform::Engine {
class GameObject;
}

namespace Platform::UI {

struct PointerEventData {
    enum class InputButton { Left, Right, Middle };

    InputButton button = InputButton::Left;  // the game has one pointer: the primary button
    Engine::Vector2 position;                // where the pointer is now
    Engine::Vector2 pressPosition;           // where it went down
    Engine::Vector2 delta;                   // moved since the previous notification
    Engine::GameObject* pointerCurrentRaycast = nullptr;  // topmost element under the pointer
    Engine::GameObject* pointerPress = nullptr;           // object that took the press
    Engine::GameObject* pointerDrag = nullptr;            // object that takes drags
    bool eligibleForClick = false;  // cleared once a drag takes over the press
    bool dragging = false;
    int clickCount = 0;             // 1 on a click
};

}  // namespace Platform::UI
