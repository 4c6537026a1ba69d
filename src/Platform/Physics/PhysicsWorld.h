// The physics of one World: a Box2D world with no gravity over the sea plane, stepped by the
// world's fixed steps. Construct it after its World; the two may be destroyed in either order.
// Colliders and rigidbodies that are already active join it on construction.
//
// One fixed step (OnFixedStep, after every FixedUpdate of that step):
//   1. sync: colliders find their body, bodies and static colliders take their transforms'
//      poses when those were moved by script, fixtures follow size and scale changes
//   2. queued physics moves, forces and impulses are applied
//   3. b2World::Step(dt, 8, 3)
//   4. kinematic moves land exactly on their targets; bodies write their poses to transforms
//   5. trigger overlaps are computed and the changes dispatched
//
// Triggers are computed here rather than taken from Box2D contacts, because Box2D makes no
// contact between two non-dynamic bodies while the game needs a kinematic hull to meet static
// coins and script-moved obstacles. A pair counts when at least one collider is a trigger and at
// least one moves with a Rigidbody (of any kind); colliders of one body never pair. Each change
// calls OnTriggerEnter/OnTriggerExit(other collider) on every active and enabled component of
// both colliders' objects (and of the Rigidbody's object when that is another one), exits before
// enters, in a stable order. A collider that leaves the simulation (disabled, deactivated,
// destroyed) drops its overlaps without exit events; when it comes back, they enter again.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Platform/Engine/Math.h"
#include "Platform/Engine/WorldSystem.h"
#include "Platform/Physics/Ray.h"
#include "Platform/Physics/RaycastHit.h"

namespace Platform::Engine {
class World;
}

namespace Platform::Physics {

class Collider;
class Rigidbody;

class PhysicsWorld final : public Engine::WorldSystem {
public:
    static constexpr int VELOCITY_ITERATIONS = 8;
    static constexpr int POSITION_ITERATIONS = 3;

    explicit PhysicsWorld(Engine::World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics of the current world, or null when it has none.
    static PhysicsWorld* Current();
    static PhysicsWorld* Of(const Engine::World& world);

    Engine::World& GetWorld() const;

    void OnFixedStep(float dt) override;
    void OnComponentDestroyed(Engine::Component& component) override;

    // Step 1 above on its own; every query runs it first, so a collider placed by script this
    // frame is found where it now is.
    void SyncTransforms();

    // Casts `ray` against the top faces of the colliders whose layer is in `layerMask`, at most
    // `maxDistance` along it, and reports the nearest (for a ray from above: the highest top).
    // Triggers count. A ray parallel to the sea plane hits nothing.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask);
    // The first collider (in order of joining) whose outline contains the sea-plane point.
    Collider* OverlapPoint(Engine::Vector3 point, int layerMask);
    // Every collider whose outline meets the circle on the sea plane, in order of joining.
    std::vector<Collider*> OverlapCircle(Engine::Vector3 center, float radius, int layerMask);

    // Inspection, for tests and benchmarks.
    std::size_t ColliderCount() const;
    std::size_t BodyCount() const;  // Box2D bodies, static ones included
    std::size_t TriggerOverlapCount() const;
    bool AreOverlapping(const Collider& a, const Collider& b) const;

private:
    friend class Collider;
    friend class Rigidbody;
    struct Impl;

    // For components: the physics of their world (logs once per process when there is none).
    static PhysicsWorld* For(const Engine::Component& component);
    static Rigidbody* NearestRigidbody(const Collider& collider);
    Rigidbody* OwnerOf(const Collider& collider) const;

    void Attach(Collider& collider);
    void Detach(Collider& collider);
    void Attach(Rigidbody& rigidbody);
    void Detach(Rigidbody& rigidbody);

    std::unique_ptr<Impl> impl_;
};

}  // namespace Platform::Physics
