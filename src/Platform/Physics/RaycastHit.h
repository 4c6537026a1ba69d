// What a raycast found. The pointers are valid for the rest of the frame (objects are reclaimed
// only at its end); keep a Handle to hold on to them longer.
#pragma once

#include "Platform/Engine/Math.h"

namespace Platform::Engine {
class Transform;
}

namespace Platform::Physics {

class Collider;
class Rigidbody;

struct RaycastHit {
    Engine::Vector3 point;                  // world, with y at the collider's top face
    Engine::Vector3 normal = {0, 1, 0};     // top faces look up
    float distance = 0;                     // world units from the ray's origin
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;         // the body the collider moves with, or null when static
    Engine::Transform* transform = nullptr; // the collider's transform
};

}  // namespace Platform::Physics
