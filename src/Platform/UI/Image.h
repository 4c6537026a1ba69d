// A sprite drawn in its rect. Sprites are named (the renderer's art library or a downloaded
// texture registered under a name); an empty name draws a plain rectangle of the colour.
//
// Filled images show only a part of the sprite, fillAmount (0..1) of it:
//   Horizontal  from the left edge (origin 0) or the right edge (origin 1)
//   Vertical    from the bottom edge (origin 0) or the top edge (origin 1)
//   Radial360   a pie swept from the bottom (origin 0), right (1), top (2) or left (3),
//               clockwise or not, around the rect's centre
#pragma once

#include <string>

#include "Platform/Engine/Math.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Rect.h"

namespace Platform::UI {

class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    std::string sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Keep the sprite's aspect inside the rect (centred), when the sprite's size is known.
    bool preserveAspect = false;
    // The sprite's size in pixels of its picture; zero when unknown (then no aspect is kept).
    Engine::Vector2 spriteSize{0, 0};

    float FillAmount() const { return fillAmount_; }
    // Clamped to 0..1; a NaN counts as 0.
    void SetFillAmount(float amount);

    // The part of `r` (screen pixels, y down) that a Horizontal or Vertical fill
    // shows; the whole rect for Simple images and radial fills (the renderer cuts the pie).
    Rect FilledScreenRect(const Rect& r) const;
    // The rect the sprite is drawn into: centred and shrunk to the sprite's aspect when
    // preserveAspect is on and the size is known, else `rect` itself.
    Rect AspectRect(const Rect& rect) const;

    std::string TypeName() const override { return "Platform::UI::Image"; }

private:
    float fillAmount_ = 1.0f;
};

}  // namespace Platform::UI
