/*
 * Reduces a sphere to a plane circle and a top height, both built on one world radius so that they
 * agree.
 */
#include "Platform/Physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Transform.h"

namespace Platform::Physics {

float SphereCollider::PlaneRadius() const {
    const Engine::Vector3 s = AbsoluteScale();
    return std::fabs(radius_) * std::max(s.x, s.z);
}

float SphereCollider::TopHeight() const { return transform().TransformPoint(center_).y + PlaneRadius(); }

Collider::Outline SphereCollider::PlaneOutline() const {
    // Signed scale, unlike the radius: a mirrored transform also mirrors the centre offset.
    const Engine::Vector3 s = transform().LossyScale();
    Outline o;
    o.kind = Outline::Kind::Circle;
    o.center = {center_.x * s.x, center_.z * s.z};
    o.radius = PlaneRadius();
    return o;
}

}  // namespace Platform::Physics
