/*
 * Derives a capsule's top height and plane outline from its direction, using absolute scale for
 * sizes and signed scale for the centre offset.
 */
#include "Platform/Physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Transform.h"

namespace Platform::Physics {

float CapsuleCollider::TopHeight() const {
    const Engine::Vector3 s = AbsoluteScale();
    const float centerY = transform().TransformPoint(center_).y;
    // A height below the diameter acts as a sphere: height 0.5 with radius 0.5 still reaches 0.5
    // above the centre.
    if (direction_ == Direction::Y) return centerY + std::max(std::fabs(height_) * 0.5f, std::fabs(radius_)) * s.y;
    const float across = direction_ == Direction::X ? s.z : s.x;
    return centerY + std::fabs(radius_) * across;
}

Collider::Outline CapsuleCollider::PlaneOutline() const {
    const Engine::Vector3 s = AbsoluteScale();
    const Engine::Vector3 signedScale = transform().LossyScale();
    Outline o;
    o.center = {center_.x * signedScale.x, center_.z * signedScale.z};
    if (direction_ == Direction::Y) {
        o.kind = Outline::Kind::Circle;
        // A circle has one radius, so the larger horizontal scale wins.
        o.radius = std::fabs(radius_) * std::max(s.x, s.z);
        return o;
    }
    const bool alongX = direction_ == Direction::X;
    const float along = alongX ? s.x : s.z;
    const float across = alongX ? s.z : s.x;
    o.radius = std::fabs(radius_) * across;
    // The caps count in the height: height 2 and radius 0.5 at scale 1 leave 0.5; a result of zero
    // becomes a circle.
    o.halfLength = std::max(0.0f, std::fabs(height_) * along * 0.5f - o.radius);
    if (o.halfLength <= 0.0f) {
        o.kind = Outline::Kind::Circle;
        return o;
    }
    o.kind = Outline::Kind::Capsule;
    o.angle = alongX ? 0.0f : Engine::Mathf::PI * 0.5f;
    return o;
}

}  // namespace Platform::Physics
