// Queries against the physics of the current world (PhysicsWorld::Current()). With no physics
// world they find nothing.
#pragma once

#include <limits>
#include <vector>

#include "Platform/Engine/Math.h"
#include "Platform/Physics/Ray.h"
#include "Platform/Physics/RaycastHit.h"

namespace Platform::Physics {

class Collider;

inline constexpr int IGNORE_RAYCAST_LAYER = 2;
inline constexpr int ALL_LAYERS = ~0;
// Every layer but "Ignore Raycast".
inline constexpr int DEFAULT_RAYCAST_LAYERS = ~(1 << IGNORE_RAYCAST_LAYER);

// The nearest top face along the ray among colliders on `layerMask` (see PhysicsWorld::Raycast).
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity(),
             int layerMask = DEFAULT_RAYCAST_LAYERS);
bool Raycast(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity(),
             int layerMask = DEFAULT_RAYCAST_LAYERS);
// The first collider whose sea-plane outline contains (point.x, point.z).
Collider* OverlapPoint(Engine::Vector3 point, int layerMask = ALL_LAYERS);
// Every collider whose outline meets the circle of `radius` around (center.x, center.z).
std::vector<Collider*> OverlapCircle(Engine::Vector3 center, float radius, int layerMask = ALL_LAYERS);
// Brings bodies and fixtures up to date with transforms moved since the last step.
void SyncTransforms();

}  // namespace Platform::Physics
