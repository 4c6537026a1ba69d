/*
 * Works out which part of an image's rect gets drawn. A horizontal or vertical fill keeps a strip
 * against one edge, and aspect fitting shrinks the rect to the sprite's proportions. Neither rect
 * function calls the other, so a caller that wants both effects must chain them.
 */
#include "Platform/UI/Image.h"

#include <cmath>

namespace Platform::UI {

void Image::SetFillAmount(float amount) {
    fillAmount_ = std::isnan(amount) ? 0.0f : Engine::Mathf::Clamp01(amount);
}

Rect Image::FilledScreenRect(const Rect& r) const {
    if (type != Type::Filled) return r;
    const float f = fillAmount_;
    switch (fillMethod) {
        case FillMethod::Horizontal:
            // From the right edge, x 100, width 200 and fill 0.25 give x 250 and width 50, still
            // ending at 300.
            return fillOrigin == 1 ? Rect{r.XMax() - r.width * f, r.y, r.width * f, r.height}
                                   : Rect{r.x, r.y, r.width * f, r.height};
        case FillMethod::Vertical:
            // Screen y runs down: the bottom edge is the rect's maximum.
            return fillOrigin == 1 ? Rect{r.x, r.y, r.width, r.height * f}
                                   : Rect{r.x, r.YMax() - r.height * f, r.width, r.height * f};
        case FillMethod::Radial360:
            break;
    }
    return r;
}

Rect Image::AspectRect(const Rect& r) const {
    // The negated comparisons turn away NaN sizes as well as zero ones, and the empty test keeps a
    // zero height out of the division below.
    if (!preserveAspect || !(spriteSize.x > 0) || !(spriteSize.y > 0) || r.Empty()) return r;
    const float spriteAspect = spriteSize.x / spriteSize.y;
    const float rectAspect = r.width / r.height;
    // The height is the limit here: a square sprite in a 300x100 rect becomes 100 wide and moves
    // in by 100.
    if (rectAspect > spriteAspect) {
        const float w = r.height * spriteAspect;
        return {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
    }
    const float h = r.width / spriteAspect;
    return {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
}

}  // namespace Platform::UI
