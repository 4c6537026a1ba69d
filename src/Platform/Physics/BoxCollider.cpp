/*
 * Derives a box's top height and its outline on the plane from its local centre and size and its
 * transform's scale.
 */
#include "Platform/Physics/BoxCollider.h"

#include <cmath>

#include "Platform/Engine/Transform.h"

namespace Platform::Physics {

float BoxCollider::TopHeight() const {
    const Engine::Vector3 s = AbsoluteScale();
    return transform().TransformPoint(center_).y + std::fabs(size_.y) * s.y * 0.5f;
}

Collider::Outline BoxCollider::PlaneOutline() const {
    const Engine::Vector3 s = AbsoluteScale();
    const Engine::Vector3 signedScale = transform().LossyScale();
    Outline o;
    o.kind = Outline::Kind::Box;
    // The centre keeps the scale's sign: an offset of 2 under scale -1 lands at -2, while the half
    // sizes stay positive.
    o.center = {center_.x * signedScale.x, center_.z * signedScale.z};
    o.halfSize = {std::fabs(size_.x) * s.x * 0.5f, std::fabs(size_.z) * s.z * 0.5f};
    return o;
}

}  // namespace Platform::Physics
