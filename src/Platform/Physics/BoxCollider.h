// A box: a rectangle on the sea plane (size x by size z, turned with its transform's yaw) whose
// height (size y) only places its top face for raycasts.
#pragma once

#include "Platform/Physics/Collider.h"

namespace Platform::Physics {

class BoxCollider final : public Collider {
public:
    // Offset of the box centre from the transform, in its local units (scaled with it).
    Engine::Vector3 Center() const { return center_; }
    void SetCenter(Engine::Vector3 center) { center_ = center; }
    // Full extents in local units: x and z on the sea plane, y for the top height.
    Engine::Vector3 Size() const { return size_; }
    void SetSize(Engine::Vector3 size) { size_ = size; }

    float TopHeight() const override;
    Outline PlaneOutline() const override;

    std::string TypeName() const override { return "Platform::Physics::BoxCollider"; }

private:
    Engine::Vector3 center_{};
    Engine::Vector3 size_ = Engine::Vector3::One();
};

}  // namespace Platform::Physics
