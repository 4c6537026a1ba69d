// A 2D affine map for procedural art: art is drawn in its own units around its origin and
// placed on screen by a chain of these (translate to the object, turn to its heading, scale).
//   x' = a*x + c*y + tx
//   y' = b*x + d*y + ty
#pragma once

#include <cmath>

#include "Platform/Engine/Math.h"

namespace Platform::Render {

struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine2 Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine2 Translate(Engine::Vector2 p) { return Translate(p.x, p.y); }
    static Affine2 Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine2 Scale(float s) { return Scale(s, s); }
    // Radians; positive turns +x towards +y (clockwise on a y-down screen).
    static Affine2 Rotate(float radians) {
        const float cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }

    Engine::Vector2 Apply(Engine::Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Direction only (no translation).
    Engine::Vector2 ApplyVector(Engine::Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // This map after `inner`: (this * inner)(p) = this(inner(p)).
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // How many screen pixels one local unit covers (geometric mean of the two axes).
    float PixelScale() const { return std::sqrt(std::fabs(a * d - b * c)); }
};

}  // namespace Platform::Render
