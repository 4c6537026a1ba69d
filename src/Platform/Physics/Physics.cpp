/*
 * Forwards each free function to whatever PhysicsWorld::Current() returns at the moment of the
 * call, so no pointer is kept between calls. Without a physics world the queries return false,
 * null or an empty vector, and SyncTransforms does nothing.
 */
#include "Platform/Physics/Physics.h"

#include "Platform/Physics/PhysicsWorld.h"

namespace Platform::Physics {

bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    PhysicsWorld* physics = PhysicsWorld::Current();
    return physics && physics->Raycast(ray, hit, maxDistance, layerMask);
}

bool Raycast(const Ray& ray, float maxDistance, int layerMask) {
    // Filled by the other overload and dropped; only the result is passed on.
    RaycastHit ignored;
    return Raycast(ray, ignored, maxDistance, layerMask);
}

Collider* OverlapPoint(Engine::Vector3 point, int layerMask) {
    PhysicsWorld* physics = PhysicsWorld::Current();
    return physics ? physics->OverlapPoint(point, layerMask) : nullptr;
}

std::vector<Collider*> OverlapCircle(Engine::Vector3 center, float radius, int layerMask) {
    PhysicsWorld* physics = PhysicsWorld::Current();
    return physics ? physics->OverlapCircle(center, radius, layerMask) : std::vector<Collider*>{};
}

void SyncTransforms() {
    if (PhysicsWorld* physics = PhysicsWorld::Current()) physics->SyncTransforms();
}

}  // namespace Platform::Physics
