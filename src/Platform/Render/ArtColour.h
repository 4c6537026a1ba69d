// Small colour and shape helpers shared by the procedural art.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "Platform/Engine/Math.h"

namespace Platform::Render::ArtColour {

using Engine::Color;

inline Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
inline Color Fade(Color c, float share) { return {c.r, c.g, c.b, c.a * share}; }
inline Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
// Towards black by `amount` (0..1), alpha kept.
inline Color Shade(Color c, float amount) { return {c.r * (1 - amount), c.g * (1 - amount), c.b * (1 - amount), c.a}; }
// Towards white by `amount` (0..1), alpha kept.
inline Color Lighten(Color c, float amount) {
    return {c.r + (1 - c.r) * amount, c.g + (1 - c.g) * amount, c.b + (1 - c.b) * amount, c.a};
}
inline Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
inline bool IsWhite(Color c) { return c.r > 0.999f && c.g > 0.999f && c.b > 0.999f; }
inline float Luminance(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// A stable number in [0, 1) from an integer (object ids, particle seeds, ripple indices).
inline float Hash01(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return static_cast<float>(x >> 40) / static_cast<float>(1ull << 24);
}

// The part of a convex polygon on the side of the line where dot(p, normal) <= offset.
inline std::vector<Engine::Vector2> ClipHalfPlane(const std::vector<Engine::Vector2>& poly, Engine::Vector2 normal,
                                                  float offset) {
    std::vector<Engine::Vector2> out;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Engine::Vector2 a = poly[i], b = poly[(i + 1) % n];
        const float da = a.x * normal.x + a.y * normal.y - offset;
        const float db = b.x * normal.x + b.y * normal.y - offset;
        if (da <= 0) out.push_back(a);
        if ((da <= 0) != (db <= 0)) {
            const float t = da / (da - db);
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

inline std::vector<Engine::Vector2> CirclePoints(Engine::Vector2 c, float r, int n) {
    std::vector<Engine::Vector2> pts;
    pts.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float a = 6.28318530718f * static_cast<float>(i) / static_cast<float>(n);
        pts.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return pts;
}

}  // namespace Platform::Render::ArtColour
