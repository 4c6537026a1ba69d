// A user-interface canvas: the root of a tree of UI elements drawn over the game. Its enabled
// flag is what shows or hides a page; it lays out against a 1080x1920 reference.
//
// Scaling: the app tells the UI the size of the game viewport (SetViewportSize, screen pixels).
// One reference pixel covers Scale() = min(viewportW / 1080, viewportH / 1920) screen pixels,
// on both axes, so nothing is ever stretched. The root canvas then spans the whole viewport,
// CanvasSize() = viewport / Scale() reference pixels: exactly 1080x1920 for a 9:16 viewport,
// wider or taller than the reference otherwise, so stretched elements still fill the screen
// and anchored ones keep their place at the matching edge.
//
// Canvases inside another canvas draw and sort with it; their own enabled flag still hides
// their subtree, and a GraphicRaycaster on them can switch off input for that subtree.
#pragma once

#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/UI/Rect.h"

namespace Platform::Engine {
class World;
}

namespace Platform::UI {

class Canvas : public Engine::Component {
public:
    static constexpr float REFERENCE_WIDTH = 1080.0f;   // reference canvas pixels
    static constexpr float REFERENCE_HEIGHT = 1920.0f;

    // Higher orders draw on top and take the pointer first. Root canvases with the same order
    // draw in creation order (the later one on top).
    int sortingOrder = 0;

    // True when no ancestor object carries a canvas.
    bool IsRootCanvas() const;
    // The root canvas this one belongs to (itself when it is a root).
    Canvas* RootCanvas();

    // --- Viewport (shared by every canvas of the process) ---------------------------------
    // Size of the game viewport in screen pixels; the app calls it at start-up and on every
    // resize. Sizes that are not positive are refused with a warning (the last good size stays).
    static void SetViewportSize(float widthPixels, float heightPixels);
    static Engine::Vector2 ViewportSize();
    // Screen pixels per reference pixel.
    static float Scale();
    // The root canvas's size in reference pixels (viewport / Scale()).
    static Engine::Vector2 CanvasSize();
    // The root canvas's rect in reference pixels: origin (0, 0), size CanvasSize().
    static Rect CanvasRect();

    // Reference pixels (y up, origin bottom-left) <-> screen pixels (y down, origin top-left).
    static Engine::Vector2 ReferenceToScreen(Engine::Vector2 reference);
    static Engine::Vector2 ScreenToReference(Engine::Vector2 screen);
    static Rect ReferenceToScreen(const Rect& reference);
    static Rect ScreenToReference(const Rect& screen);
    // The viewport as a screen rect: (0, 0, width, height).
    static Rect ViewportRect();

    // Rebuilds every layout group under the world's active canvases now, so sizes set by
    // layouts are final in this frame (they are otherwise rebuilt in each group's LateUpdate).
    static void ForceUpdateCanvases(Engine::World& world);
    static void ForceUpdateCanvases();

    std::string TypeName() const override { return "Platform::UI::Canvas"; }
};

}  // namespace Platform::UI
