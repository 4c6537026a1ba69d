// A capsule. Standing (direction y) it is a circle on the sea plane; lying along x or z it is a
// stadium (a segment with rounded ends). Height is the full length including both caps.
#pragma once

#include "Platform/Physics/Collider.h"

namespace Platform::Physics {

class CapsuleCollider final : public Collider {
public:
    enum class Direction { X = 0, Y = 1, Z = 2 };

    Engine::Vector3 Center() const { return center_; }
    void SetCenter(Engine::Vector3 center) { center_ = center; }
    float Radius() const { return radius_; }
    void SetRadius(float radius) { radius_ = radius; }
    float Height() const { return height_; }
    void SetHeight(float height) { height_ = height; }
    Direction GetDirection() const { return direction_; }
    void SetDirection(Direction direction) { direction_ = direction; }

    float TopHeight() const override;
    Outline PlaneOutline() const override;

    std::string TypeName() const override { return "Platform::Physics::CapsuleCollider"; }

private:
    Engine::Vector3 center_{};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Direction direction_ = Direction::Y;
};

}  // namespace Platform::Physics
