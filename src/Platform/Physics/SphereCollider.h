// A sphere, seen from above: a circle on the sea plane. The radius scales with the larger of the
// transform's x and z scale; the top face for raycasts is the sphere's top.
#pragma once

#include "Platform/Physics/Collider.h"

namespace Platform::Physics {

class SphereCollider final : public Collider {
public:
    Engine::Vector3 Center() const { return center_; }
    void SetCenter(Engine::Vector3 center) { center_ = center; }
    // Local units.
    float Radius() const { return radius_; }
    void SetRadius(float radius) { radius_ = radius; }

    float TopHeight() const override;
    Outline PlaneOutline() const override;

    std::string TypeName() const override { return "Platform::Physics::SphereCollider"; }

private:
    // World radius on the sea plane.
    float PlaneRadius() const;

    Engine::Vector3 center_{};
    float radius_ = 0.5f;
};

}  // namespace Platform::Physics
