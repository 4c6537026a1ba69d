// Internal to the physics layer: the records that tie components to Box2D bodies and fixtures,
// and the conversions between the sea plane and Box2D's plane. Game code never includes this.
//
// The sea plane's world (x, z) is Box2D's (x, y). A yaw about world +y turns +z towards +x, which
// is clockwise seen from above, so a Box2D angle is minus the yaw.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <optional>

#include "Platform/Engine/Math.h"
#include "Platform/Physics/Collider.h"

namespace Platform::Engine {
class Transform;
}

namespace Platform::Physics {

class Rigidbody;

struct PlanePose {
    b2Vec2 p{0.0f, 0.0f};
    float angle = 0.0f;  // radians, Box2D sense
};

namespace Plane {
// Yaw about +y in radians, in (-pi, pi]; taken from the forward axis (or the right axis when
// forward points straight up or down).
float YawRadians(Engine::Quaternion q);
PlanePose PoseOf(const Engine::Transform& transform);
// Wraps into (-pi, pi].
float WrapAngle(float radians);
bool SamePose(const PlanePose& a, const PlanePose& b, float tolerance);
bool IsFinite(const PlanePose& pose);
}  // namespace Plane

struct BodyRecord {
    Rigidbody* rigidbody = nullptr;
    b2Body* body = nullptr;
    PlanePose synced;  // the transform's pose when body and transform last agreed
    bool massDirty = true;
    bool reportedBadPose = false;
    // Set while applying queued moves, used right after the step.
    std::optional<PlanePose> kinematicTarget;
    std::optional<float> writeHeight;
    std::optional<Engine::Quaternion> writeRotation;
};

struct ColliderRecord {
    Collider* collider = nullptr;
    std::uint64_t serial = 0;  // new each time the collider joins: overlaps start afresh
    BodyRecord* owner = nullptr;  // null: static, on staticBody
    b2Body* staticBody = nullptr;
    b2Fixture* fixture = nullptr;
    Collider::Outline outline;  // as given to the fixture, in its body's frame
    bool sensor = false;
    PlanePose staticSynced;
    bool reportedBadPose = false;
};

// Brings one body to its transform's pose if the transform was moved since they last agreed.
void SyncBodyFromTransform(BodyRecord& record);

}  // namespace Platform::Physics
