/*
 * Holds one set of edge insets shared by the whole program and applies it to the viewport at the
 * moment of each query. SetScreenRect stores through SetInsets, so both setters pass the same
 * filter.
 */
#include "Platform/UI/SafeArea.h"

#include <algorithm>
#include <cmath>

#include "Platform/UI/Canvas.h"

namespace Platform::UI {

namespace {
SafeArea::Insets& Current() {
    static SafeArea::Insets insets;
    return insets;
}
float NonNegative(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }
}  // namespace

void SafeArea::SetInsets(Insets i) {
    Current() = {NonNegative(i.left), NonNegative(i.top), NonNegative(i.right), NonNegative(i.bottom)};
}

void SafeArea::SetScreenRect(const Rect& r) {
    const Rect v = Canvas::ViewportRect();
    const Rect inside = Rect::Intersect(r, v);
    // In a viewport 2000 high starting at 0, a rect from y 80 to 1960 gives top 80 and bottom 40.
    SetInsets({inside.XMin() - v.XMin(), inside.YMin() - v.YMin(), v.XMax() - inside.XMax(), v.YMax() - inside.YMax()});
}

SafeArea::Insets SafeArea::GetInsets() { return Current(); }

void SafeArea::Reset() { Current() = Insets{}; }

Rect SafeArea::ScreenRect() {
    const Rect v = Canvas::ViewportRect();
    const Insets& i = Current();
    // Insets may together exceed the viewport. At width 1000, left 700 and right 600 give x 700
    // and width 0.
    const float left = std::min(i.left, v.width), top = std::min(i.top, v.height);
    const float w = std::max(0.0f, v.width - left - i.right), h = std::max(0.0f, v.height - top - i.bottom);
    return {v.x + left, v.y + top, w, h};
}

}  // namespace Platform::UI
