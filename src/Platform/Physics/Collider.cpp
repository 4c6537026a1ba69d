/*
 * Ties a collider's time in the simulation to its enabled state: enabling attaches it to its
 * physics world, if there is one, and disabling or destroying it detaches it.
 */
#include "Platform/Physics/Collider.h"

#include <cmath>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Physics/PhysicsWorld.h"
#include "Platform/Physics/Rigidbody.h"

namespace Platform::Physics {

Collider::~Collider() {
    if (physics_) physics_->Detach(*this);
}

const std::string& Collider::Tag() const { return gameObject().Tag(); }

bool Collider::CompareTag(std::string_view tag) const { return gameObject().CompareTag(tag); }

int Collider::Layer() const { return gameObject().Layer(); }

// While attached, the physics world's own record of the owner answers; otherwise the nearest body
// is looked up afresh, so a disabled collider can still return one.
Rigidbody* Collider::AttachedRigidbody() const {
    if (physics_ && record_) return physics_->OwnerOf(*this);
    return PhysicsWorld::NearestRigidbody(*this);
}

void Collider::OnEnable() {
    if (PhysicsWorld* physics = PhysicsWorld::For(*this)) physics->Attach(*this);
}

void Collider::OnDisable() {
    if (physics_) physics_->Detach(*this);
}

Engine::Vector3 Collider::AbsoluteScale() const {
    const Engine::Vector3 s = transform().LossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

}  // namespace Platform::Physics
