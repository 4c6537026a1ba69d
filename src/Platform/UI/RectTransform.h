// The rectangle of a UI element, beside the object's Transform. All values are pixels of the
// 1080x1920 reference canvas, y up (anchors (0, 0) = bottom-left of the parent, (1, 1) =
// top-right), as a designer lays a page out.
//
// The rect is resolved against the nearest ancestor with a RectTransform, or against the
// canvas when there is none; the object carrying a root Canvas always spans the whole canvas.
//   anchor corners  = parent.min + anchorMin|anchorMax * parent.size
//   size            = (anchor corner max - anchor corner min) + sizeDelta
//   pivot point     = lerp(anchor corners, pivot) + anchoredPosition
//   rect            = pivot point - size * pivot, of that size
// This is the layout rect. The Transform's local scale (pop and pulse animations) then scales
// the element and its subtree about its pivot point: ReferenceRect and ScreenRect include it,
// so a button scaled to 0 is neither drawn nor hit. Transform positions and rotations do not
// move the rect (rotation is left to the renderer, about the rect's centre).
#pragma once

#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/UI/Rect.h"

namespace Platform::UI {

class Canvas;

class RectTransform final : public Engine::Component {
public:
    // A per-axis scale and offset: p' = scale * p + offset. How scales of the ancestors map an
    // element's layout space into canvas reference pixels.
    struct Mapping {
        Engine::Vector2 scale{1, 1};
        Engine::Vector2 offset{0, 0};
        Engine::Vector2 Apply(Engine::Vector2 p) const { return {scale.x * p.x + offset.x, scale.y * p.y + offset.y}; }
        Rect Apply(const Rect& r) const;
        // This mapping after scaling by `s` about `pivotPoint` (both in the inner space).
        Mapping ScaledAbout(Engine::Vector2 pivotPoint, Engine::Vector2 s) const;
    };

    Engine::Vector2 anchorMin{0.5f, 0.5f};
    Engine::Vector2 anchorMax{0.5f, 0.5f};
    Engine::Vector2 pivot{0.5f, 0.5f};
    Engine::Vector2 anchoredPosition{0, 0};  // reference pixels, pivot from the anchor point
    Engine::Vector2 sizeDelta{100, 100};     // reference pixels, added to the anchor span

    // The layout rect in reference pixels of the canvas (no Transform scale).
    Rect LayoutRect() const;
    // The drawn rect in reference pixels (Transform scales of this element and its ancestors).
    Rect ReferenceRect() const;
    // The drawn rect in screen pixels of the viewport (y down, origin top-left).
    Rect ScreenRect() const;
    Engine::Vector2 ScreenCenter() const { return ScreenRect().Center(); }
    // The rect relative to its own pivot point, as layouts and scroll views read it.
    Rect LocalRect() const;
    // Layout space of this element -> canvas reference pixels.
    Mapping ToCanvas() const;

    // Sets the size along one axis (0 = x, 1 = y) keeping the anchors: sizeDelta absorbs the
    // difference to the anchor span.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Anchors to the parent's corners with no margin: the element fills its parent.
    void Stretch();

    // The root canvas above (or on) this object, or null when it is under none.
    Canvas* RootCanvas() const;

    // The resolution step alone: this element's layout rect inside `parent`.
    static Rect Resolve(const RectTransform& rt, const Rect& parent);
    // The frame an element of `object` resolves against: the parent's layout rect and the
    // mapping of the parent's layout space to the canvas.
    static void ParentFrame(const Engine::GameObject& object, Rect& parentRect, Mapping& parentMapping);

    std::string TypeName() const override { return "Platform::UI::RectTransform"; }

private:
    struct Resolved {
        Rect layout;
        Mapping toCanvas;
    };
    // Layout rect and mapping in one walk up the tree.
    Resolved ResolveChain() const;
    bool SpansCanvas() const;  // carries a root canvas
};

}  // namespace Platform::UI
