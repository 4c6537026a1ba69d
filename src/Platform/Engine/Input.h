// The pointer: one finger or the primary mouse button, as a phone game sees it. Events are
// queued by the window or the headless script and applied at the start of a frame, so a press
// and release in the same frame are still seen as a down in one frame and an up in the next.
// Screen positions are pixels of the game viewport, origin at the top-left.
#pragma once

#include <deque>

#include "Platform/Engine/Math.h"

namespace Platform::Engine {

class Input {
public:
    // Frame queries (as the game code asks them).
    static bool GetPointerDown();   // went down this frame
    static bool GetPointer();       // is held
    static bool GetPointerUp();     // went up this frame
    static Vector2 PointerPosition();
    static bool TouchSupported();

    // Feeding (window events or the headless script).
    static void QueueDown(Vector2 screen);
    static void QueueMove(Vector2 screen);
    static void QueueUp(Vector2 screen);
    // Applies queued events for a new frame; called once at the start of each frame.
    static void BeginFrame();
    static void Reset();
    static void SetTouchSupported(bool supported);

    // Set by the UI when the pointer went down on a UI element that takes it, so the game can
    // leave that press alone. Cleared when the pointer is released.
    static bool PointerCapturedByUI();
    static void SetPointerCapturedByUI(bool captured);
};

}  // namespace Platform::Engine
