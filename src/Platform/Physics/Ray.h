// A half-line in world space, as cast from the camera through a screen point.
#pragma once

#include "Platform/Engine/Math.h"

namespace Platform::Physics {

struct Ray {
    Engine::Vector3 origin;
    Engine::Vector3 direction = {0, 0, 1};  // unit length

    constexpr Ray() = default;
    // The direction is normalised; a zero direction stays zero and hits nothing.
    Ray(Engine::Vector3 origin_, Engine::Vector3 direction_) : origin(origin_), direction(direction_.Normalized()) {}

    // The point `distance` world units along the ray.
    constexpr Engine::Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace Platform::Physics
