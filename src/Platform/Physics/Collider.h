// Base of the shapes that take part in physics: triggers (sensors), solid outlines and the
// targets of raycasts. Shapes live on the sea plane (world x-z); world y is height and only
// matters for raycasts, which hit a collider's top face.
//
// A collider moves with the nearest enabled Rigidbody on its object or a parent; with none it is
// static (and may still be moved by its transform, e.g. an obstacle driven by a script). It
// follows its transform's world pose and lossy scale at every physics step and before every
// query. Disabling the collider or deactivating its object takes it out of the simulation and
// forgets its trigger overlaps, so a pooled object that comes back enters its triggers again.
#pragma once

#include <string>
#include <string_view>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"

namespace Platform::Physics {

class PhysicsWorld;
class Rigidbody;
struct ColliderRecord;

class Collider : public Engine::Component {
public:
    // The outline on the sea plane in a frame of its own: (x, z) in world units after scale,
    // angles in radians counter-clockwise seen from above (x right, z up).
    struct Outline {
        enum class Kind { Box, Circle, Capsule };
        Kind kind = Kind::Box;
        Engine::Vector2 center;    // (x, z)
        float angle = 0;           // box and capsule orientation
        Engine::Vector2 halfSize;  // box: half extents along its own x and z
        float radius = 0;          // circle and capsule
        float halfLength = 0;      // capsule: centre to each cap centre, along its own x
    };

    ~Collider() override;

    // A trigger reports overlaps (OnTriggerEnter/Exit on both objects) and never pushes.
    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger) { isTrigger_ = trigger; }

    // The owning object's tag and layer, as trigger handlers read them from the other collider.
    const std::string& Tag() const;
    bool CompareTag(std::string_view tag) const;
    int Layer() const;

    // The body this collider moves with, or null when it is static.
    Rigidbody* AttachedRigidbody() const;
    // Whether it is currently part of the simulation (active, enabled, with a physics world).
    bool InSimulation() const { return record_ != nullptr; }

    // World y of the top face, where a ray from above meets it.
    virtual float TopHeight() const = 0;
    // The outline in its transform's frame (centre offset and sizes scaled by the lossy scale).
    virtual Outline PlaneOutline() const = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Lossy scale as absolute values (mirroring never turns a shape inside out).
    Engine::Vector3 AbsoluteScale() const;

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    PhysicsWorld* physics_ = nullptr;
    ColliderRecord* record_ = nullptr;
};

}  // namespace Platform::Physics
