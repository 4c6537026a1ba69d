// Bodies as the boat uses them: physics moves land at the next step, kinematic toggling,
// forces, and the pose written back to the transform.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Platform/Engine/Log.h"
#include "PhysicsScene.h"

namespace Platform::Physics::Testing {
namespace {

using PhysicsRigidbody = PhysicsScene;

using Engine::Mathf::Rad2Deg;

// Reads the heading from the forward axis in the sea plane: +z gives 0 and +x gives atan2(1, 0),
// which is 90. Results run from -180 to 180, so headings close to 180 can flip sign.
float YawDegrees(const Engine::Transform& t) {
    const Vector3 f = t.Forward();
    return std::atan2(f.x, f.z) * Rad2Deg;
}

// Calls MovePosition from FixedUpdate, as the boat does, and notes what it saw at that moment.
class FixedMover final : public Engine::Component {
public:
    Rigidbody* body = nullptr;
    Vector3 target;
    Vector3 transformAtCall, bodyAtCall;
    int calls = 0;
    void FixedUpdate() override {
        // The post-increment lets only the first call through. Later steps queue nothing, so a
        // move that repeats itself would be noticed.
        if (calls++ > 0) return;
        body->MovePosition(target);
        // Both positions are read after the call to MovePosition, so a move applied on the spot
        // would show up here as the target.
        transformAtCall = transform().Position();
        bodyAtCall = body->Position();
    }
};

TEST_F(PhysicsRigidbody, MovePositionIsAppliedAtTheNextStepNotBefore) {
    for (const bool kinematic : {true, false}) {
        SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
        GameObject* hull = Make(kinematic ? "K" : "D", "Boat", {1, 0.25f, 1});
        Sphere(hull, 0.5f, true);
        Rigidbody* body = Body(hull, kinematic);
        auto* mover = hull->AddComponent<FixedMover>();
        mover->body = body;
        mover->target = {4, 0.5f, -2};

        body->MovePosition({9, 0, 9});  // outside a step: still only queued
        EXPECT_EQ(body->Position(), Vector3(1, 0.25f, 1));
        EXPECT_EQ(hull->GetTransform().Position(), Vector3(1, 0.25f, 1));

        Step();  // FixedUpdate queues the mover's target (replacing the earlier move), then the step applies it
        EXPECT_EQ(mover->transformAtCall, Vector3(1, 0.25f, 1));
        EXPECT_EQ(mover->bodyAtCall, Vector3(1, 0.25f, 1));
        const Vector3 p = hull->GetTransform().Position();
        EXPECT_NEAR(p.x, 4, 1e-5f);
        EXPECT_NEAR(p.z, -2, 1e-5f);
        EXPECT_FLOAT_EQ(p.y, 0.5f) << "a physics move carries its height to the transform";
        EXPECT_NEAR(body->Position().x, 4, 1e-5f);
        // The move covered 3 units along x in one step of 0.02 s, which is 150 units per second.
        // If that speed stayed with the body, x would be far past 4 after these steps.
        Step(3);
        EXPECT_NEAR(hull->GetTransform().Position().x, 4, 1e-5f) << "a move is applied once, not every step";
        GameObject::Destroy(hull);
    }
}

TEST_F(PhysicsRigidbody, KinematicMovesLandExactlyEvenFarAway) {
    GameObject* hull = Make("Hull", "Boat", {0, 0, 0});
    Rigidbody* body = Body(hull, true);
    body->MovePosition({25, 0, -13});  // far beyond Box2D's per-step travel limit
    body->MoveRotation(Quaternion::Euler(0, 170, 0));
    Step();
    // The comparison is exact: the pose must be the target itself, not a sum of speed times step
    // time that comes close.
    EXPECT_EQ(hull->GetTransform().Position(), Vector3(25, 0, -13));
    EXPECT_NEAR(YawDegrees(hull->GetTransform()), 170, 1e-3f);
    EXPECT_EQ(body->Velocity(), Vector3::Zero()) << "a kinematic body stops where its move ends";
}

TEST_F(PhysicsRigidbody, MoveRotationTurnsTheTransformAboutWorldUp) {
    // One body goes through the yaws in turn, so each turn starts from the last. The step from 179
    // to -170 is a turn of 11 degrees across the wrap at 180, and 349 the other way.
    const float yaws[] = {0, 30, 90, -45, 179, -170};
    GameObject* hull = Make("Hull", "Boat", {0, 0, 0});
    Box(hull, {1, 1, 2}, true);
    Rigidbody* body = Body(hull, false);
    for (const float yaw : yaws) {
        const Quaternion before = body->Rotation();
        body->MoveRotation(Quaternion::Euler(0, yaw, 0));
        EXPECT_EQ(body->Rotation(), before) << "rotation changes only at the step";
        Step();
        // The angle between whole rotations also catches a tilt picked up on the way, and has no
        // sign flip near 180 as a yaw in degrees would.
        EXPECT_LT(Quaternion::Angle(hull->GetTransform().Rotation(), Quaternion::Euler(0, yaw, 0)), 0.01f) << yaw;
        EXPECT_LT(Quaternion::Angle(body->Rotation(), Quaternion::Euler(0, yaw, 0)), 0.01f) << yaw;
    }
}

TEST_F(PhysicsRigidbody, DynamicBodiesWriteTheirPoseBackKeepingHeightAndTilt) {
    GameObject* hull = Make("Hull", "Boat", {0, 3, 0});
    hull->GetTransform().SetEulerAngles({10, 0, 0});  // a pitched model: the tilt is not the body's business
    Sphere(hull, 0.5f, false);
    Rigidbody* body = Body(hull, false);
    body->SetVelocity({0, 7, 2});  // only the sea-plane part counts
    body->SetAngularVelocity(1.0f);  // turning from +z towards +x
    Step(25);  // 0.5 s
    const Engine::Transform& t = hull->GetTransform();
    // 25 steps of 0.02 s at 2 units per second make 1 unit. The path stays straight along z while
    // the hull turns, since the velocity is in world axes and not in the hull's.
    EXPECT_NEAR(t.Position().z, 1.0f, 1e-3f);
    EXPECT_NEAR(t.Position().x, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(t.Position().y, 3.0f);
    // The speed falls from 1 to about 1 - 0.05 * 0.5 = 0.975 rad/s, so the mean is 0.9875 and the
    // turn is 0.49375 rad, about 28.3 degrees.
    EXPECT_NEAR(YawDegrees(t), 0.5f * (1.0f - 0.0125f) * Rad2Deg, 0.5f) << "angular drag 0.05 damps it a little";
    EXPECT_NEAR(t.EulerAngles().x, 10.0f, 0.05f);
    EXPECT_NEAR(body->Velocity().z, 2.0f, 1e-4f);
    EXPECT_EQ(body->Velocity().y, 0.0f);
}

TEST_F(PhysicsRigidbody, MovingTheTransformTeleportsTheBody) {
    GameObject* hull = Make("Hull", "Boat", {0, 0, 0});
    Sphere(hull, 0.5f, false);
    Rigidbody* body = Body(hull, false);
    body->SetVelocity({1, 0, 0});
    Step();
    hull->GetTransform().SetPosition({-5, 0, 5});
    EXPECT_EQ(body->Position(), Vector3(-5, 0, 5)) << "reading the body after a script move sees the move";
    Step();
    // The teleport keeps the velocity: one step at 1 unit per second takes x from -5 to -4.98.
    EXPECT_NEAR(hull->GetTransform().Position().x, -5 + 0.02f, 1e-5f);
    EXPECT_NEAR(hull->GetTransform().Position().z, 5, 1e-5f);
}

TEST_F(PhysicsRigidbody, KinematicTogglingStopsAndRestartsTheBody) {
    GameObject* hull = Make("Hull", "Boat", {0, 0, 0});
    Sphere(hull, 0.5f, true);
    Rigidbody* body = Body(hull, false);
    body->SetVelocity({1, 0, 0});
    Step(10);
    const float x = hull->GetTransform().Position().x;
    EXPECT_NEAR(x, 0.2f, 1e-4f);

    body->SetIsKinematic(true);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_EQ(body->Velocity(), Vector3::Zero());
    body->AddForce({100, 0, 0});
    body->SetVelocity({5, 0, 0});
    Step(10);
    EXPECT_FLOAT_EQ(hull->GetTransform().Position().x, x) << "a kinematic body ignores forces and velocity";

    // The force of 100 and the velocity of 5 given above must be dropped, not saved up: either
    // would move the hull during these steps.
    body->SetIsKinematic(false);
    Step(10);
    EXPECT_FLOAT_EQ(hull->GetTransform().Position().x, x) << "a body made dynamic starts at rest";
    body->AddForce({1, 0, 0});
    Step();
    EXPECT_GT(hull->GetTransform().Position().x, x);
}

struct ForceCase {
    ForceMode mode;
    float mass;
    float expectedVelocity;  // after one step of 0.02 s with 1 unit along x
};

TEST_F(PhysicsRigidbody, ForcesFollowTheirModeAndLastOneStep) {
    // Force gives 1 * 0.02 / 2 = 0.01 and, with the lighter crate, 0.02 / 0.5 = 0.04. Acceleration
    // leaves the mass out: 1 * 0.02. Impulse leaves the time out: 1 / 2 = 0.5. VelocityChange
    // leaves out both and gives 1.
    const ForceCase cases[] = {
        {ForceMode::Force, 2.0f, 0.01f},
        {ForceMode::Acceleration, 2.0f, 0.02f},
        {ForceMode::Impulse, 2.0f, 0.5f},
        {ForceMode::VelocityChange, 2.0f, 1.0f},
        {ForceMode::Force, 0.5f, 0.04f},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        GameObject* go = Make("Crate", "Untagged", {0, 0, 0});
        Box(go, {2, 1, 2}, false);  // Box2D would make this 4 kg from its area
        Rigidbody* body = Body(go, false);
        body->SetMass(c.mass);
        body->AddForce({1, 5, 0}, c.mode);
        EXPECT_EQ(body->Velocity(), Vector3::Zero()) << "forces wait for the step";
        Step();
        EXPECT_NEAR(body->Velocity().x, c.expectedVelocity, 1e-5f);
        // Four more steps would add up a force that stays: the first case would reach 0.05 instead
        // of 0.01.
        Step(4);
        EXPECT_NEAR(body->Velocity().x, c.expectedVelocity, 1e-5f) << "a force is not applied again";
        EXPECT_EQ(body->Velocity().z, 0.0f);
        GameObject::Destroy(go);
    }
}

TEST_F(PhysicsRigidbody, AKinematicHullPushesASolidDynamicBody) {
    GameObject* pusher = Make("Pusher", "Boat", {0, 0, 0});
    Box(pusher, {1, 1, 1}, false);
    Rigidbody* pusherBody = Body(pusher, true);
    GameObject* crate = Make("Crate", "Untagged", {2, 0, 0});
    Box(crate, {1, 1, 1}, false);
    Body(crate, false);
    // Each move is 0.05 in 0.02 s, or 2.5 units per second. The two half widths add up to 1, so
    // the pusher meets the crate at its own x = 1, in pass 20.
    for (int i = 1; i <= 40; ++i) {
        pusherBody->MovePosition({0.05f * static_cast<float>(i), 0, 0});
        Step();
    }
    EXPECT_NEAR(pusher->GetTransform().Position().x, 2.0f, 1e-4f);
    // With the pusher at 2 and the boxes side by side the crate sits at 3; the limit of 2.9 leaves
    // room for a small overlap in the contact.
    EXPECT_GT(crate->GetTransform().Position().x, 2.9f) << "the crate must be pushed ahead, not passed through";
}

TEST_F(PhysicsRigidbody, FreezeRotationKeepsTheYawUnderOffCentreContacts) {
    for (const bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "free");
        GameObject* pusher = Make("Pusher", "Boat", {0, 0, 0.6f});  // hits the crate's corner side
        Box(pusher, {1, 1, 1}, false);
        Rigidbody* pusherBody = Body(pusher, true);
        GameObject* crate = Make("Crate", "Untagged", {2, 0, 0});
        Box(crate, {1, 1, 1}, false);
        Rigidbody* crateBody = Body(crate, false);
        // The crate gets two reasons to turn: a spin of its own and a push off its centre, since
        // the pusher spans z from 0.1 to 1.1 and the crate from -0.5 to 0.5. The free pass shows
        // that the crate does turn when nothing holds it.
        crateBody->SetFreezeRotation(frozen);
        crateBody->SetAngularVelocity(3.0f);
        for (int i = 1; i <= 40; ++i) {
            pusherBody->MovePosition({0.05f * static_cast<float>(i), 0, 0.6f});
            Step();
        }
        const float yaw = std::fabs(YawDegrees(crate->GetTransform()));
        if (frozen)
            EXPECT_LT(yaw, 1e-3f);
        else
            EXPECT_GT(yaw, 1.0f);
        GameObject::Destroy(pusher);
        GameObject::Destroy(crate);
        Step();
    }
}

TEST_F(PhysicsRigidbody, BadMassIsRefusedWithALogLine) {
    Engine::LogCapture log;
    GameObject* go = Make("Crate", "Untagged", {0, 0, 0});
    Rigidbody* body = Body(go, false);
    body->SetMass(0.0f);
    // NaN compares false with everything, so a test for mass <= 0 would let it in; it must be
    // refused like zero.
    body->SetMass(std::nanf(""));
    EXPECT_FLOAT_EQ(body->Mass(), 1.0f);
    EXPECT_EQ(log.CountContaining("Rigidbody on \"Crate\": mass must be above 0"), 2);
}

TEST_F(PhysicsRigidbody, ANonFinitePoseIsReportedOnceAndTheBodyStays) {
    Engine::LogCapture log;
    GameObject* go = Make("Hull", "Boat", {1, 0, 1});
    Sphere(go, 0.5f, true);
    Rigidbody* body = Body(go, true);
    Step();
    go->GetTransform().SetPosition({std::nanf(""), 0, 0});
    Step(3);
    EXPECT_EQ(log.Count("Physics: the transform of \"Hull\" is not a finite pose; its body stays where it was"), 1);
    go->GetTransform().SetPosition({2, 0, 2});
    Step();
    EXPECT_EQ(body->Position(), Vector3(2, 0, 2));
}

TEST_F(PhysicsRigidbody, DeactivatingABodyDropsItsQueuedMovesAndStartsItAtRest) {
    GameObject* hull = Make("Hull", "Boat", {0, 0, 0});
    Sphere(hull, 0.5f, false);
    Rigidbody* body = Body(hull, false);
    body->SetVelocity({3, 0, 0});
    body->MovePosition({9, 0, 9});
    hull->SetActive(false);
    EXPECT_FALSE(body->InSimulation());
    EXPECT_EQ(physics.BodyCount(), 0u);
    hull->SetActive(true);
    // A move kept from before would put the hull at (9, 0, 9), and a kept velocity would put it at
    // x = 3 * 0.02 = 0.06.
    Step();
    EXPECT_EQ(hull->GetTransform().Position(), Vector3(0, 0, 0));
    EXPECT_EQ(body->Velocity(), Vector3::Zero());
}

}  // namespace
}  // namespace Platform::Physics::Testing
