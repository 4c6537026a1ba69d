// One UI element as the tree walk sees it in a frame: where it is on screen, how opaque, and
// whether it may take the pointer. Pointers are valid until objects change (the same frame).
#pragma once

#include <optional>

#include "Platform/UI/Rect.h"

namespace Platform::Engine {
class GameObject;
}

namespace Platform::UI {

class Canvas;
class Graphic;
class RectTransform;

struct UIElement {
    Engine::GameObject* object = nullptr;
    RectTransform* rect = nullptr;
    Graphic* graphic = nullptr;        // the enabled Graphic on the object, or null
    Canvas* canvas = nullptr;          // the root canvas
    int sortingOrder = 0;              // of the root canvas
    int drawIndex = 0;                 // position in the whole draw order, back to front
    Rect screenRect;                   // screen pixels, y down, Transform scales included
    std::optional<Rect> clip;          // screen pixels; from the RectMasks above, if any
    float alpha = 1.0f;                // product of the canvas groups above (0..1)
    bool raycastable = false;          // input switches on, every group blocks raycasts
    bool interactable = true;          // every group above is interactable
    float pixelScale = 1.0f;           // screen pixels per layout reference pixel (vertical)
    float rotationDegrees = 0.0f;      // about the rect's centre, counter-clockwise on screen

    // The part of the element that can be seen: its rect cut by the clip and the viewport.
    Rect VisibleScreenRect() const;
};

}  // namespace Platform::UI
