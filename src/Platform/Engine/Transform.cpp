/*
 * Stores only local values and derives world ones by recursing up the parents, so moving a parent
 * moves its subtree with no update step. World setters convert back through the parent's inverse.
 * SetParent keeps parent_ and children_ in agreement and refuses cycles, on which these walks
 * would not end.
 */
#include "Platform/Engine/Transform.h"

#include <algorithm>

namespace Platform::Engine {

Vector3 Transform::Position() const {
    if (!parent_) return localPosition_;
    return parent_->TransformPoint(localPosition_);
}

void Transform::SetPosition(Vector3 worldPosition) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
}

Quaternion Transform::Rotation() const {
    return parent_ ? (parent_->Rotation() * localRotation_).Normalized() : localRotation_;
}

void Transform::SetRotation(Quaternion worldRotation) {
    localRotation_ = parent_ ? (parent_->Rotation().Inverse() * worldRotation).Normalized() : worldRotation.Normalized();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion r) {
    SetPosition(p);
    SetRotation(r);
}

Vector3 Transform::LossyScale() const {
    return parent_ ? Vector3::Scale(parent_->LossyScale(), localScale_) : localScale_;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    return Position() + Rotation() * Vector3::Scale(LossyScale(), local);
}

// Undoes TransformPoint in reverse order: position, rotation, scale. With position (10,0,0), no
// rotation and scale 2, world (14,0,0) gives 4 / 2 = 2 on x. An axis of zero scale yields 0.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    const Vector3 s = LossyScale();
    const Vector3 v = Rotation().Inverse() * (world - Position());
    auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    const Vector3 dir = target - Position();
    if (dir.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    // Read before the parent changes, since afterwards the same calls would answer for the new
    // chain.
    const Vector3 p = Position();
    const Quaternion r = Rotation();
    const Vector3 s = LossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(p);
        SetRotation(r);
        const Vector3 ps = parent_ ? parent_->LossyScale() : Vector3::One();
        // A world scale of 6 under a parent scale of 2 becomes local 3. A zero parent scale leaves
        // the value undivided.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        localScale_ = {div(s.x, ps.x), div(s.y, ps.y), div(s.z, ps.z)};
    }
    // A root counts as having an active parent.
    gameObject().RefreshActiveInHierarchy(parent_ ? parent_->gameObject().ActiveInHierarchy() : true);
}

Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children_) {
        if (c->gameObject().Name() == childName) return c;
    }
    return nullptr;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// The walk starts at this transform, so it counts as its own child.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == other) return true;
    }
    return false;
}

}  // namespace Platform::Engine
