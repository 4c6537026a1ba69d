// Position, rotation and scale of an object, relative to its parent; the parent/child tree.
// World values are derived from the chain of parents on each read (hierarchies are shallow).
#pragma once

#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"

namespace Platform::Engine {

class Transform final : public Component {
public:
    // World space (world units; rotation as a quaternion, Euler angles in degrees).
    Vector3 Position() const;
    void SetPosition(Vector3 worldPosition);
    Quaternion Rotation() const;
    void SetRotation(Quaternion worldRotation);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    void SetPositionAndRotation(Vector3 p, Quaternion r);
    Vector3 LossyScale() const;

    // Relative to the parent.
    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    Quaternion LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion r) { localRotation_ = r.Normalized(); }
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { localRotation_ = Quaternion::Euler(degrees); }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }

    // Turns so that forward points at `target`; does nothing when already at the target.
    void LookAt(Vector3 target, Vector3 worldUp = Vector3::Up());
    void Translate(Vector3 worldOffset) { SetPosition(Position() + worldOffset); }
    void Rotate(Vector3 eulerDegrees) { SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDegrees)); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    // Tree.
    Transform* Parent() const { return parent_; }
    // Re-parents (null for the world root). With worldPositionStays the world pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return children_; }
    std::size_t ChildCount() const { return children_.size(); }
    Transform* GetChild(std::size_t i) const { return children_.at(i); }
    Transform* Find(std::string_view childName) const;
    Transform* Root();
    bool IsChildOf(const Transform* other) const;

    std::string TypeName() const override { return "Platform::Engine::Transform"; }

private:
    friend class GameObject;
    friend class World;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_ = Vector3::One();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace Platform::Engine
