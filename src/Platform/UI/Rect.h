// An axis-aligned rectangle: a position (its minimum corner) and a size. The same type holds
// reference-canvas rects (pixels of the 1080x1920 reference, y up, origin at the bottom-left)
// and screen rects (pixels of the game viewport, y down, origin at the top-left); each
// function that returns one says which.
#pragma once

#include <algorithm>

#include "Platform/Engine/Math.h"

namespace Platform::UI {

struct Rect {
    float x = 0, y = 0;           // minimum corner
    float width = 0, height = 0;  // never negative once built through MinMax

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

    // Builds from two corners in any order.
    static constexpr Rect MinMax(float x0, float y0, float x1, float y1) {
        return {std::min(x0, x1), std::min(y0, y1), x0 < x1 ? x1 - x0 : x0 - x1, y0 < y1 ? y1 - y0 : y0 - y1};
    }

    constexpr float XMin() const { return x; }
    constexpr float YMin() const { return y; }
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    constexpr Engine::Vector2 Min() const { return {x, y}; }
    constexpr Engine::Vector2 Max() const { return {x + width, y + height}; }
    constexpr Engine::Vector2 Size() const { return {width, height}; }
    constexpr Engine::Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr bool Empty() const { return !(width > 0) || !(height > 0); }

    // Half-open on the maximum side, so two touching rects never both contain a point and a
    // rect scaled to nothing contains nothing.
    constexpr bool Contains(Engine::Vector2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }

    // The overlap; empty (zero size) when the two do not overlap.
    static constexpr Rect Intersect(const Rect& a, const Rect& b) {
        const float x0 = std::max(a.XMin(), b.XMin()), y0 = std::max(a.YMin(), b.YMin());
        const float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
        if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
        return {x0, y0, x1 - x0, y1 - y0};
    }

    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace Platform::UI
