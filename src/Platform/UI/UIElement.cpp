/*
 * Cuts an element's screen rect by the viewport, then by its clip if present.
 */
#include "Platform/UI/UIElement.h"

#include "Platform/UI/Canvas.h"

namespace Platform::UI {

Rect UIElement::VisibleScreenRect() const {
    Rect r = Rect::Intersect(screenRect, Canvas::ViewportRect());
    if (clip) r = Rect::Intersect(r, *clip);
    return r;
}

}  // namespace Platform::UI
