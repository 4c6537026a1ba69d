// A body simulated on the sea plane. Dynamic bodies are moved by the physics step (forces,
// velocity, physics moves) and written back to their transform; kinematic bodies follow their
// transform or physics moves and push dynamic bodies without being pushed. The colliders on its
// object and its children (unless a nearer Rigidbody claims them) move with it.
//
// Units: world units, seconds, kilograms, radians. Only the sea-plane part of vectors counts
// (x and z); height (y) is kept from the transform, or taken from a physics move.
#pragma once

#include <optional>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"

namespace Platform::Physics {

class PhysicsWorld;
struct BodyRecord;

enum class ForceMode {
    Force,           // newtons, spread over the step (the default)
    Acceleration,    // world units per second squared, whatever the mass
    Impulse,         // newton seconds, at once
    VelocityChange,  // world units per second, at once, whatever the mass
};

class Rigidbody final : public Engine::Component {
public:
    ~Rigidbody() override;

    bool IsKinematic() const { return isKinematic_; }
    // Takes effect at once. Becoming kinematic stops the body; becoming dynamic starts it at rest.
    void SetIsKinematic(bool kinematic);

    // Physics moves: applied at the next physics step, never before. Kinematic bodies sweep to
    // the target during the step (pushing what is in the way); dynamic ones are placed there.
    // A move's height (y) is given to the transform when the move is applied.
    void MovePosition(Engine::Vector3 position);
    void MoveRotation(Engine::Quaternion rotation);
    // Applied at the next physics step; ignored by kinematic bodies. Only x and z count.
    void AddForce(Engine::Vector3 force, ForceMode mode = ForceMode::Force);

    // The body's pose (the transform's when the body is not in the simulation). Height is the
    // transform's; rotation is the transform's with the body's yaw.
    Engine::Vector3 Position() const;
    Engine::Quaternion Rotation() const;

    // World units per second on the sea plane (y is always 0).
    Engine::Vector3 Velocity() const;
    // Takes effect at once on a dynamic body; kinematic bodies have no velocity of their own.
    void SetVelocity(Engine::Vector3 velocity);
    // Radians per second about world +y (turning from +z towards +x is positive).
    float AngularVelocity() const;
    void SetAngularVelocity(float radiansPerSecond);

    float Mass() const { return mass_; }
    void SetMass(float kilograms);
    // Damping of linear and angular velocity, per second.
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    // A frozen body keeps its yaw under forces and contacts (physics rotate still turns it).
    bool FreezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);

    // Whether it is currently simulated (active, enabled, with a physics world).
    bool InSimulation() const { return record_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

    std::string TypeName() const override { return "Platform::Physics::Rigidbody"; }

private:
    friend class PhysicsWorld;

    bool isKinematic_ = false;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool freezeRotation_ = false;

    // Queued for the next step.
    std::optional<Engine::Vector3> pendingPosition_;
    std::optional<Engine::Quaternion> pendingRotation_;
    Engine::Vector3 pendingForce_{};    // newtons
    Engine::Vector3 pendingImpulse_{};  // newton seconds

    PhysicsWorld* physics_ = nullptr;
    BodyRecord* record_ = nullptr;
};

}  // namespace Platform::Physics
