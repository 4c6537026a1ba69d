// The interface's drawn sprites, by name: each is generated from shapes to fill a rect of
// screen pixels in the image's colour, so panels, buttons and icons stay sharp at any size.
//
//   "" Solid Rect           a plain rectangle
//   RoundedRect Panel       a rounded panel with a soft shadow and a lit edge
//   Button Pill             a raised button (a lip under the face; pressed sinks it)
//   Circle CircleButton     a disc; a raised round button
//   Ring                    a circle outline
//   Bar TimerBar            a rounded bar (fills shrink it from its origin)
//   Glow Rays Vignette Backdrop   soft light, turning sun rays, dimmed edges, a dimmed screen
//   Coin Star StarEmpty Hand Cross Check Undo Skip Play Sound SoundOff Vibration VibrationOff
//   Store Video Lock Settings Fire Clock RockIcon BoatCrash   icons
//   Boat                    a store boat: the sea's own art of the skin nearest the colour
// Pictures registered in the TextureLibrary are drawn by the painter, not here.
#pragma once

#include <string>

#include "Platform/Engine/Math.h"
#include "Platform/UI/Rect.h"

namespace Platform::Render {

class Palette;
class ShapeBatch;

class UISprites {
public:
    struct Style {
        float pixelScale = 1;  // screen pixels per reference pixel
        double seconds = 0;    // unscaled time, for sprites that move
        bool pressed = false;  // a held button
    };

    // False when the name is not one of the library's (nothing is drawn).
    static bool Draw(ShapeBatch& batch, const Palette& palette, const std::string& sprite, const UI::Rect& rect,
                     Engine::Color colour, const Style& style);
    static bool Known(const std::string& sprite);
    // The outline of the sprite's main shape, for cutting a radial fill out of it.
    static bool IsRound(const std::string& sprite);
};

}  // namespace Platform::Render
