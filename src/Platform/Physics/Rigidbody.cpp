/*
 * Turns calls on a body into Box2D state, splitting them by when they take effect. Moves, forces
 * and impulses wait in pending fields for the next physics step, while velocity, damping and body
 * type reach the Box2D body at once. Settings are also stored in fields, so they can change while
 * record_ is null, which is how an unsimulated body looks; moves and forces are dropped then. The
 * plane's z is Box2D's y, and yaw has the opposite sign to the Box2D angle.
 */
#include "Platform/Physics/Rigidbody.h"

#include <cmath>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Physics/PhysicsRecords.h"
#include "Platform/Physics/PhysicsWorld.h"

namespace Platform::Physics {

using Engine::Quaternion;
using Engine::Vector3;

namespace {
bool Dynamic(const BodyRecord* rec) { return rec && rec->body->GetType() == b2_dynamicBody; }
float NonNegative(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }
}  // namespace

Rigidbody::~Rigidbody() {
    if (physics_) physics_->Detach(*this);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* physics = PhysicsWorld::For(*this)) physics->Attach(*this);
}

void Rigidbody::OnDisable() {
    if (physics_) physics_->Detach(*this);
}

// Queued moves and forces are left as they are; only the current motion is cleared.
void Rigidbody::SetIsKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    if (!record_) return;
    b2Body* body = record_->body;
    body->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    body->SetAngularVelocity(0.0f);
    body->SetAwake(true);
    // SetType makes Box2D recompute mass from the fixtures, so the mass set here has to be applied
    // again.
    record_->massDirty = true;
}

void Rigidbody::MovePosition(Vector3 position) {
    if (record_) pendingPosition_ = position;
}

void Rigidbody::MoveRotation(Quaternion rotation) {
    if (record_) pendingRotation_ = rotation;
}

// Both pairs of modes reduce to one sum using the mass at the time of the call: an acceleration of
// 3 at mass 2 queues 6 newtons, and a later SetMass does not rescale it.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (!record_) return;
    const Vector3 planar{force.x, 0.0f, force.z};
    switch (mode) {
        case ForceMode::Force: pendingForce_ += planar; break;
        case ForceMode::Acceleration: pendingForce_ += planar * mass_; break;
        case ForceMode::Impulse: pendingImpulse_ += planar; break;
        case ForceMode::VelocityChange: pendingImpulse_ += planar * mass_; break;
    }
}

Vector3 Rigidbody::Position() const {
    if (!record_) return transform().Position();
    // Pulls in a script-moved transform first, so the pose read is not the one from the last step.
    SyncBodyFromTransform(*record_);
    const b2Vec2 p = record_->body->GetPosition();
    return {p.x, transform().Position().y, p.y};
}

Quaternion Rigidbody::Rotation() const {
    if (!record_) return transform().Rotation();
    SyncBodyFromTransform(*record_);
    const Engine::Transform& t = transform();
    const Quaternion base = t.Rotation();
    // With a body angle of -0.5 and a transform yaw of 0.2, turn is 0.3 radians; applied on the
    // left it turns about world up and keeps the tilt.
    const float turn = Plane::WrapAngle(-record_->body->GetAngle() - Plane::YawRadians(base));
    if (std::fabs(turn) <= 1e-6f) return base;
    return (Quaternion::AngleAxis(turn * Engine::Mathf::Rad2Deg, Vector3::Up()) * base).Normalized();
}

Vector3 Rigidbody::Velocity() const {
    if (!record_) return Vector3::Zero();
    const b2Vec2 v = record_->body->GetLinearVelocity();
    return {v.x, 0.0f, v.y};
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    if (!Dynamic(record_) || !std::isfinite(velocity.x) || !std::isfinite(velocity.z)) return;
    record_->body->SetLinearVelocity(b2Vec2(velocity.x, velocity.z));
}

float Rigidbody::AngularVelocity() const { return record_ ? -record_->body->GetAngularVelocity() : 0.0f; }

void Rigidbody::SetAngularVelocity(float radiansPerSecond) {
    if (!Dynamic(record_) || freezeRotation_ || !std::isfinite(radiansPerSecond)) return;
    record_->body->SetAngularVelocity(-radiansPerSecond);
}

void Rigidbody::SetMass(float kilograms) {
    // The negated test also catches NaN, which compares false with everything.
    if (!(kilograms > 0.0f) || !std::isfinite(kilograms)) {
        Engine::Log::Warning("Rigidbody on \"" + gameObject().Name() + "\": mass must be above 0 (got " +
                             std::to_string(kilograms) + "); it stays " + std::to_string(mass_));
        return;
    }
    mass_ = kilograms;
    if (record_) record_->massDirty = true;
}

void Rigidbody::SetDrag(float drag) {
    drag_ = NonNegative(drag);
    if (record_) record_->body->SetLinearDamping(drag_);
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = NonNegative(drag);
    if (record_) record_->body->SetAngularDamping(angularDrag_);
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (!record_) return;
    record_->body->SetFixedRotation(freeze);
    // SetFixedRotation resets the mass data as well, not just the spin.
    record_->massDirty = true;
}

}  // namespace Platform::Physics
