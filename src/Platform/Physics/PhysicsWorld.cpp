// Sections:
//   registry and plane conversions
//   Impl: records, attach/detach, sync (ownership, poses, fixtures, mass)
//   the step: queued moves, Box2D, write-back
//   triggers: overlap pairs, dispatch
//   queries: raycast, overlap point, overlap circle
#include "Platform/Physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Engine/World.h"
#include "Platform/Physics/Collider.h"
#include "Platform/Physics/LayerMask.h"
#include "Platform/Physics/PhysicsRecords.h"
#include "Platform/Physics/Rigidbody.h"

namespace Platform::Physics {

using Engine::Component;
using Engine::Handle;
using Engine::Log;
using Engine::Quaternion;
using Engine::Transform;
using Engine::Vector3;

namespace {

// The physics worlds that serve a world, at most one for each, since the constructor checks Of()
// before it adds itself. The destructor takes its entry out again.
std::vector<PhysicsWorld*>& Registry() {
    static std::vector<PhysicsWorld*> registry;
    return registry;
}

// Registered with the world on the physics world's behalf. A world and its physics may end in
// either order, so a physics world that ends first leaves its link behind, inert, rather than
// reach into a world that may already be gone. Links are kept for the whole process (a few bytes
// per physics world ever made).
class SystemLink final : public Engine::WorldSystem {
public:
    explicit SystemLink(PhysicsWorld* target_) : target(target_) {}
    // Set to null by ~PhysicsWorld; both callbacks test it before they forward.
    PhysicsWorld* target;
    void OnFixedStep(float dt) override {
        if (target) target->OnFixedStep(dt);
    }
    void OnComponentDestroyed(Component& component) override {
        if (target) target->OnComponentDestroyed(component);
    }
};

// Holds pointers rather than links, so that growth of the vector never moves a link whose address
// was given to World::AddSystem.
std::vector<std::unique_ptr<SystemLink>>& Links() {
    static std::vector<std::unique_ptr<SystemLink>> links;
    return links;
}

constexpr float TWO_PI = 2.0f * b2_pi;
constexpr float MIN_EXTENT = 0.001f;       // world units: Box2D shapes need an area
constexpr float OUTLINE_TOLERANCE = 1e-5f; // world units and radians: smaller changes keep the fixture
constexpr float POSE_TOLERANCE = 1e-6f;    // world units and radians: smaller moves are not written back
constexpr float FARTHEST_RAY = 1.0e6f;     // world units: bound for rays of unlimited length

// Sensors take no part in Box2D's contacts: trigger overlaps are computed after the step.
class SolidOnlyFilter final : public b2ContactFilter {
public:
    // This replaces Box2D's default filter, so category, mask and group bits on a fixture would
    // have no effect. Layers are applied in the queries only, through Selectable.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return !a->IsSensor() && !b->IsSensor(); }
};

// Gathers the candidates of a box query. Box2D compares its enlarged bounding boxes here, so a
// reported fixture may still miss the box, and callers must follow up with an exact shape test.
class FixtureCollector final : public b2QueryCallback {
public:
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* fixture) override {
        found.push_back(fixture);
        // True tells Box2D to go on with the search; false would end it at the first fixture.
        return true;
    }
};

// The address stays valid because records are allocated one by one, and DestroyFixture runs before
// a record is erased from the list.
ColliderRecord* RecordOf(b2Fixture* fixture) {
    // Box2D keeps user data as an integer; it holds the record's address, set when the fixture was made.
    return reinterpret_cast<ColliderRecord*>(fixture->GetUserData().pointer);  // NOLINT(performance-no-int-to-ptr)
}

bool Finite(float v) { return std::isfinite(v); }

bool OutlineFinite(const Collider::Outline& o) {
    return Finite(o.center.x) && Finite(o.center.y) && Finite(o.angle) && Finite(o.halfSize.x) &&
           Finite(o.halfSize.y) && Finite(o.radius) && Finite(o.halfLength);
}

bool Near(float a, float b) { return std::fabs(a - b) <= OUTLINE_TOLERANCE; }

// Angles are compared after wrapping, so outlines that differ by a full turn count as the same.
bool SameOutline(const Collider::Outline& a, const Collider::Outline& b) {
    return a.kind == b.kind && Near(a.center.x, b.center.x) && Near(a.center.y, b.center.y) &&
           std::fabs(Plane::WrapAngle(a.angle - b.angle)) <= OUTLINE_TOLERANCE && Near(a.halfSize.x, b.halfSize.x) &&
           Near(a.halfSize.y, b.halfSize.y) && Near(a.radius, b.radius) && Near(a.halfLength, b.halfLength);
}

// The outline given in the collider transform's frame, re-expressed in its body's frame.
Collider::Outline Reframe(Collider::Outline o, const PlanePose& colliderPose, const PlanePose& bodyPose) {
    // Goes through world coordinates: out of the collider's frame, then into the body's. A centre
    // of (0, 0) on a collider at (3, 2), with the body at (1, 2) turned by pi/2, lies (2, 0) from
    // the body in the world and becomes (0, -2) in its frame.
    const b2Vec2 world = colliderPose.p + b2Mul(b2Rot(colliderPose.angle), b2Vec2(o.center.x, o.center.y));
    const b2Vec2 local = b2MulT(b2Rot(bodyPose.angle), world - bodyPose.p);
    o.center = {local.x, local.y};
    o.angle = o.angle + colliderPose.angle - bodyPose.angle;
    return o;
}

std::string ObjectName(const Component& c) { return "\"" + c.gameObject().Name() + "\""; }

}  // namespace

// --- Plane conversions ------------------------------------------------------------------------

namespace Plane {

float YawRadians(Quaternion q) {
    const Vector3 f = q * Vector3::Forward();
    // Forward needs a horizontal part for its heading to mean anything. A forward along +z gives 0
    // and one along +x gives pi/2.
    if (f.x * f.x + f.z * f.z > 1e-8f) return std::atan2(f.x, f.z);
    const Vector3 r = q * Vector3::Right();
    // A yaw a takes the right axis to (cos a, 0, -sin a), so negating z yields the same angle as
    // the forward axis would.
    return std::atan2(-r.z, r.x);
}

PlanePose PoseOf(const Transform& transform) {
    const Vector3 p = transform.Position();
    return {b2Vec2(p.x, p.z), -YawRadians(transform.Rotation())};
}

float WrapAngle(float radians) {
    // std::remainder yields -pi to pi with both ends possible, so the next line moves -pi to +pi
    // to keep one value for a half turn. An input of 3.5 becomes about -2.783.
    float a = std::remainder(radians, TWO_PI);
    if (a <= -b2_pi) a += TWO_PI;
    return a;
}

bool SamePose(const PlanePose& a, const PlanePose& b, float tolerance) {
    return std::fabs(a.p.x - b.p.x) <= tolerance && std::fabs(a.p.y - b.p.y) <= tolerance &&
           std::fabs(WrapAngle(a.angle - b.angle)) <= tolerance;
}

bool IsFinite(const PlanePose& pose) { return Finite(pose.p.x) && Finite(pose.p.y) && Finite(pose.angle); }

}  // namespace Plane

void SyncBodyFromTransform(BodyRecord& record) {
    const PlanePose pose = Plane::PoseOf(record.rigidbody->transform());
    // The tolerance is zero, so even the smallest change made to the transform reaches the body. A
    // NaN fails the comparison and goes on to the finite check below.
    if (Plane::SamePose(pose, record.synced, 0.0f)) return;
    if (!Plane::IsFinite(pose)) {
        if (!record.reportedBadPose) {
            Log::Error("Physics: the transform of " + ObjectName(*record.rigidbody) +
                       " is not a finite pose; its body stays where it was");
            record.reportedBadPose = true;
        }
        return;
    }
    // Box2D is told only about real changes. Setting the pose and waking the body on each sync
    // would keep resting bodies from ever falling asleep.
    record.body->SetTransform(pose.p, pose.angle);
    record.body->SetAwake(true);
    record.synced = pose;
}

// --- Impl -------------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
    // One overlap between two colliders. The serials give it an identity and a sort order that do
    // not depend on addresses, and the handles let it outlive either collider.
    struct Pair {
        std::uint64_t a = 0, b = 0;  // serials, a < b
        Handle<Collider> first, second;
        // Sorts by a, then by b. The std::set_difference calls in UpdateTriggers need both lists
        // in this order.
        bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool SameAs(const Pair& o) const { return a == o.a && b == o.b; }
    };

    explicit Impl(Engine::World& w) : world(w), b2(b2Vec2(0.0f, 0.0f)) { b2.SetContactFilter(&filter); }

    Engine::World& world;
    SolidOnlyFilter filter;  // outlives b2
    b2World b2;
    std::vector<std::unique_ptr<BodyRecord>> bodies;        // in order of joining
    std::vector<std::unique_ptr<ColliderRecord>> colliders; // in order of joining
    // Only ever counts up, so a serial is not used twice and also tells which collider joined
    // earlier.
    std::uint64_t nextSerial = 1;
    std::vector<Pair> overlaps;  // current trigger overlaps, sorted
    // Shared by the queries and the trigger search. Each Query call clears it, so a result must be
    // used up before the next query starts.
    FixtureCollector collector;
    // False for a physics world that found another one already serving its world. Attach then
    // refuses everything, and the destructor has nothing to undo.
    bool registered = false;
    // Owned by Links(), not by this object.
    SystemLink* link = nullptr;

    // Records.
    void DestroyFixture(ColliderRecord& rec);
    void DropOverlaps(std::uint64_t serial);
    BodyRecord* ResolveOwner(const Collider& collider) const;

    // Sync.
    void Sync();
    void SyncFixture(ColliderRecord& rec);
    b2Fixture* CreateFixture(b2Body* body, const Collider::Outline& o, bool sensor, ColliderRecord* rec);
    static void ApplyMass(BodyRecord& rec);

    // Step.
    void ApplyQueued(float dt);
    void AfterStep();
    static void WriteBack(BodyRecord& rec);

    // Triggers.
    void UpdateTriggers();
    void Dispatch(const std::vector<Pair>& pairs, bool enter);
    void Deliver(const Pair& pair, const Handle<Collider>& self, const Handle<Collider>& other, bool enter);
    static bool IsLive(const Pair& pair);

    // Queries.
    bool Selectable(const ColliderRecord& rec, int layerMask) const;
    static bool Contains(const ColliderRecord& rec, b2Vec2 point);
    void Query(const b2AABB& box);
};

void PhysicsWorld::Impl::DestroyFixture(ColliderRecord& rec) {
    if (rec.fixture) {
        // The fixture goes before its static body. Destroying the body first would free the
        // fixture as well and leave this pointer dangling.
        rec.fixture->GetBody()->DestroyFixture(rec.fixture);
        rec.fixture = nullptr;
        // The body's centre and inertia were computed with this fixture, so they must be worked
        // out again.
        if (rec.owner) rec.owner->massDirty = true;
    }
    if (rec.staticBody) {
        b2.DestroyBody(rec.staticBody);
        rec.staticBody = nullptr;
    }
}

void PhysicsWorld::Impl::DropOverlaps(std::uint64_t serial) {
    // Removing pairs here means that no exit is dispatched for a collider that leaves. The
    // remaining pairs keep their sorted order.
    std::erase_if(overlaps, [serial](const Pair& p) { return p.a == serial || p.b == serial; });
}

// Walks from the collider's own object up through its parents and takes the first Rigidbody that
// has a record in this physics world. One without a record here is passed over, so a body higher
// up can own the collider. Null makes the collider static.
BodyRecord* PhysicsWorld::Impl::ResolveOwner(const Collider& collider) const {
    for (const Transform* t = &collider.transform(); t; t = t->Parent()) {
        for (const auto& c : t->gameObject().Components()) {
            auto* rb = dynamic_cast<Rigidbody*>(c.get());
            if (rb && rb->IsAlive() && rb->record_ && rb->physics_ && rb->physics_->impl_.get() == this) return rb->record_;
        }
    }
    return nullptr;
}

// Brings Box2D up to date with the components in four passes whose order matters: owners, body
// poses, fixtures, then mass. Fixtures are placed on the owner found in the first pass, and mass
// depends on the fixtures that result. Both the step and the queries start here.
void PhysicsWorld::Impl::Sync() {
    for (auto& c : colliders) {
        BodyRecord* owner = ResolveOwner(*c->collider);
        if (owner != c->owner) {
            // Must run while c->owner is still the old one: it marks that body's mass as dirty and
            // removes the static body of a collider that had none. It also guarantees that
            // SyncFixture never meets a fixture attached to a body other than the current one.
            DestroyFixture(*c);
            c->owner = owner;
        }
    }
    for (auto& b : bodies) SyncBodyFromTransform(*b);
    for (auto& c : colliders) SyncFixture(*c);
    for (auto& b : bodies) {
        if (b->massDirty) ApplyMass(*b);
    }
}

// Makes the collider's fixture match its component, and touches Box2D only where something
// differs. A static collider gets a body of its own that follows the transform; an owned one has
// its outline expressed in the owner's frame.
void PhysicsWorld::Impl::SyncFixture(ColliderRecord& rec) {
    Collider& collider = *rec.collider;
    Collider::Outline outline = collider.PlaneOutline();
    const PlanePose pose = Plane::PoseOf(collider.transform());
    // Checked before anything is changed, so the last good fixture stays in use. The error is
    // logged once for each record, not once for each sync.
    if (!Plane::IsFinite(pose) || !OutlineFinite(outline)) {
        if (!rec.reportedBadPose) {
            Log::Error("Physics: the collider of " + ObjectName(collider) +
                       " has no finite pose or size; it stays as it was");
            rec.reportedBadPose = true;
        }
        return;
    }
    b2Body* body = nullptr;
    if (rec.owner) {
        body = rec.owner->body;
        const Transform& bodyTransform = rec.owner->rigidbody->transform();
        // A collider on the same object as the Rigidbody already has its outline in the body's
        // frame. One on a child object is converted, so moving the child against its body changes
        // the outline and leads to a new fixture below.
        if (&collider.transform() != &bodyTransform) outline = Reframe(outline, pose, Plane::PoseOf(bodyTransform));
    } else {
        if (!rec.staticBody) {
            // Created on the first sync after the collider joins or loses its owner. Later syncs
            // reuse it and only move it when the pose differs.
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = pose.p;
            def.angle = pose.angle;
            rec.staticBody = b2.CreateBody(&def);
            rec.staticSynced = pose;
        } else if (!Plane::SamePose(pose, rec.staticSynced, 0.0f)) {
            rec.staticBody->SetTransform(pose.p, pose.angle);
            rec.staticSynced = pose;
        }
        body = rec.staticBody;
    }
    const bool sensor = collider.IsTrigger();
    // Reframing a child's outline gives slightly different floats as its body moves. The tolerance
    // in SameOutline absorbs that rounding; an exact comparison would rebuild the fixture and
    // recompute the mass again and again.
    if (rec.fixture && SameOutline(outline, rec.outline)) {
        if (rec.sensor != sensor) {
            rec.fixture->SetSensor(sensor);
            rec.fixture->Refilter();  // a sensor turned solid needs its Box2D contacts found again
            rec.sensor = sensor;
        }
        return;
    }
    if (rec.fixture) {
        // The owner pass in Sync has made sure that this fixture belongs to body, as
        // b2Body::DestroyFixture requires.
        body->DestroyFixture(rec.fixture);
        rec.fixture = nullptr;
    }
    rec.fixture = CreateFixture(body, outline, sensor, &rec);
    // Kept as the reference for the next comparison. Small changes below the tolerance do not
    // update it, so they add up against this value until they call for a new fixture.
    rec.outline = outline;
    rec.sensor = sensor;
    if (rec.owner) rec.owner->massDirty = true;
}

// Box2D copies the shape it is given, which is why the shapes below can be locals. Sizes are
// raised to MIN_EXTENT, so a box with a half size of 0 becomes one of 0.001.
b2Fixture* PhysicsWorld::Impl::CreateFixture(b2Body* body, const Collider::Outline& o, bool sensor, ColliderRecord* rec) {
    b2FixtureDef def;
    // The same density everywhere lets area decide how much each box or circle adds to the centre
    // and inertia. ApplyMass then scales the total to the Rigidbody's mass.
    def.density = 1.0f;
    def.friction = 0.6f;
    def.restitution = 0.0f;
    def.isSensor = sensor;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(rec);
    const b2Vec2 center(o.center.x, o.center.y);
    switch (o.kind) {
        case Collider::Outline::Kind::Box: {
            b2PolygonShape shape;
            shape.SetAsBox(std::max(o.halfSize.x, MIN_EXTENT), std::max(o.halfSize.y, MIN_EXTENT), center, o.angle);
            def.shape = &shape;
            return body->CreateFixture(&def);
        }
        case Collider::Outline::Kind::Circle: {
            b2CircleShape shape;
            shape.m_p = center;
            shape.m_radius = std::max(o.radius, MIN_EXTENT);
            def.shape = &shape;
            return body->CreateFixture(&def);
        }
        case Collider::Outline::Kind::Capsule: {
            // A segment with a radius: Box2D's distance tests (and so the overlaps) honour it.
            const b2Vec2 half = b2Mul(b2Rot(o.angle), b2Vec2(o.halfLength, 0.0f));
            b2EdgeShape shape;
            // The ends lie halfLength to each side of the centre along the outline's angle. A
            // centre of (1, 0), angle 0 and halfLength 2 give a segment from (-1, 0) to (3, 0).
            shape.SetTwoSided(center - half, center + half);
            shape.m_radius = std::max(o.radius, MIN_EXTENT);
            def.shape = &shape;
            return body->CreateFixture(&def);
        }
    }
    return nullptr;
}

// The game sets a body's mass directly; Box2D derives it from density. Keep Box2D's centre and
// inertia shape, scaled to the chosen mass.
void PhysicsWorld::Impl::ApplyMass(BodyRecord& rec) {
    // Cleared even when the type check below returns, so a body that turns dynamic later needs
    // massDirty set again to get its own mass.
    rec.massDirty = false;
    b2Body* body = rec.body;
    if (body->GetType() != b2_dynamicBody) return;
    // Recomputes mass, centre and inertia from the fixtures now on the body, which undoes the
    // scaling of an earlier call. Without it a repeated call would start from scaled values.
    body->ResetMassData();
    b2MassData md;
    body->GetMassData(&md);
    // The floor keeps the mass above zero, which a dynamic body needs in order to respond to
    // forces properly.
    const float mass = std::max(rec.rigidbody->mass_, 1e-4f);
    if (md.mass > 0.0f) {
        const float offset = b2Dot(md.center, md.center);
        // GetMassData gives the inertia about the body's origin, so the part due to the centre's
        // offset is taken off before scaling. The small floor keeps rounding from making the rest
        // zero or negative.
        const float centralInertia = std::max(md.I - md.mass * offset, 1e-6f * md.mass);
        // Scales the central inertia and adds the offset part for the new mass. A 2 by 1 box
        // centred at (1, 0) has mass 2 and central inertia 0.833; for a chosen mass of 10 this
        // gives 0.833 * 5 + 10 * 1 = 14.17.
        md.I = centralInertia * (mass / md.mass) + mass * offset;
    } else {
        // Capsules end up here when a body has no other shape, because Box2D edges have no mass of
        // their own.
        md.center.SetZero();
        md.I = 0.5f * mass;  // a body without area: inertia of a unit disc
    }
    md.mass = mass;
    body->SetMassData(&md);
}

// --- The step ---------------------------------------------------------------------------------

void PhysicsWorld::Impl::ApplyQueued(float dt) {
    // Turns what the Rigidbody queued since the last step into Box2D calls, and empties the queues
    // whether or not a request could be used. It runs after Sync, so a queued move wins over a
    // pose set on the transform, and impulses act on the current mass.
    for (auto& recPtr : bodies) {
        BodyRecord& rec = *recPtr;
        Rigidbody& rb = *rec.rigidbody;
        b2Body* body = rec.body;
        const bool kinematic = body->GetType() == b2_kinematicBody;
        rec.kinematicTarget.reset();
        if (rb.pendingPosition_ || rb.pendingRotation_) {
            // Starts from the body's present pose, so a move that sets only the position keeps the
            // angle, and the reverse.
            PlanePose target{body->GetPosition(), body->GetAngle()};
            std::optional<float> height;
            if (rb.pendingPosition_) {
                target.p = b2Vec2(rb.pendingPosition_->x, rb.pendingPosition_->z);
                height = rb.pendingPosition_->y;
            }
            if (rb.pendingRotation_) {
                const float angle = -Plane::YawRadians(*rb.pendingRotation_);
                // Takes the shorter way round. From a body angle of 3.0 to a requested -3.0 the
                // difference of -6.0 wraps to about 0.283, so the target is 3.283 and not most of
                // a turn back.
                target.angle = body->GetAngle() + Plane::WrapAngle(angle - body->GetAngle());
            }
            // One bad value drops the whole move, position and rotation together, and body and
            // transform stay as they were.
            if (!Plane::IsFinite(target) || (height && !Finite(*height))) {
                Log::Error("Physics: a physics move of " + ObjectName(rb) + " is not finite; it is ignored");
            } else {
                // Box2D knows nothing of height or tilt. Both wait in the record until WriteBack
                // puts them on the transform after the step.
                rec.writeHeight = height;
                if (rb.pendingRotation_) rec.writeRotation = rb.pendingRotation_->Normalized();
                if (kinematic) {
                    // Sweep there during the step so dynamic bodies in the way are pushed.
                    body->SetLinearVelocity((1.0f / dt) * (target.p - body->GetPosition()));
                    // Velocity is distance over time: 0.1 units in a step of 0.02 seconds needs 5
                    // units per second. OnFixedStep has already ruled out a dt of zero.
                    body->SetAngularVelocity((target.angle - body->GetAngle()) / dt);
                    rec.kinematicTarget = target;
                } else {
                    // A dynamic body jumps to its target at once and keeps its velocity.
                    body->SetTransform(target.p, target.angle);
                    body->SetAwake(true);
                }
            }
            rb.pendingPosition_.reset();
            rb.pendingRotation_.reset();
        }
        if (!kinematic) {
            // Only the sea-plane part is used; the y component has no counterpart in Box2D.
            const b2Vec2 force(rb.pendingForce_.x, rb.pendingForce_.z);
            const b2Vec2 impulse(rb.pendingImpulse_.x, rb.pendingImpulse_.z);
            // The length test matters because the call wakes the body: applying a zero force on
            // each step would keep it awake. IsValid drops infinite and NaN values.
            if (force.IsValid() && force.LengthSquared() > 0.0f) body->ApplyForceToCenter(force, true);
            if (impulse.IsValid() && impulse.LengthSquared() > 0.0f) body->ApplyLinearImpulseToCenter(impulse, true);
        }
        // Cleared for kinematic bodies too, so that forces do not pile up and act all at once if
        // the body becomes dynamic.
        rb.pendingForce_ = Vector3::Zero();
        rb.pendingImpulse_ = Vector3::Zero();
    }
}

void PhysicsWorld::Impl::AfterStep() {
    for (auto& recPtr : bodies) {
        BodyRecord& rec = *recPtr;
        if (rec.kinematicTarget) {
            // Land exactly on the target, whatever Box2D's integration and step limits did.
            rec.body->SetTransform(rec.kinematicTarget->p, rec.kinematicTarget->angle);
            // The velocity was only meant for this one step. Left in place, it would carry the
            // body on past its target in the next one.
            rec.body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            rec.body->SetAngularVelocity(0.0f);
            rec.kinematicTarget.reset();
        }
        // Runs for every body, after the kinematic correction, so the transform receives the final
        // pose.
        WriteBack(rec);
    }
}

void PhysicsWorld::Impl::WriteBack(BodyRecord& rec) {
    const PlanePose bodyPose{rec.body->GetPosition(), rec.body->GetAngle()};
    // When the difference is too small to write back, synced also stays as it is. The transform
    // then still equals synced, and the next sync does not pull the body back, so slow motion can
    // build up until it passes the tolerance.
    const bool moved = !Plane::SamePose(bodyPose, rec.synced, POSE_TOLERANCE);
    if (!moved && !rec.writeHeight && !rec.writeRotation) return;
    Transform& t = rec.rigidbody->transform();
    Vector3 position = t.Position();
    position.x = bodyPose.p.x;
    position.z = bodyPose.p.y;
    if (rec.writeHeight) position.y = *rec.writeHeight;
    const Quaternion base = rec.writeRotation ? *rec.writeRotation : t.Rotation();
    // The yaw still missing between the base rotation and the body. A body angle of -0.5 means a
    // yaw of 0.5; with a base yaw of 0.2 the turn is 0.3 radians, about 17.2 degrees.
    const float turn = Plane::WrapAngle(-bodyPose.angle - Plane::YawRadians(base));
    // Turning about world up, applied on the left of the base, changes the heading and keeps pitch
    // and roll.
    const Quaternion rotation =
        std::fabs(turn) > POSE_TOLERANCE ? (Quaternion::AngleAxis(turn * Engine::Mathf::Rad2Deg, Vector3::Up()) * base).Normalized()
                                         : base;
    t.SetPositionAndRotation(position, rotation);
    // Read back from the transform rather than copied from bodyPose, since the trip through a
    // quaternion can change the last digits. SyncBodyFromTransform compares exactly and would take
    // that difference for a move made by the game.
    rec.synced = Plane::PoseOf(t);
    rec.writeHeight.reset();
    rec.writeRotation.reset();
}

// --- Triggers ---------------------------------------------------------------------------------

void PhysicsWorld::Impl::UpdateTriggers() {
    // Computes this step's overlaps from scratch and compares them with those of the last step;
    // the differences become the exit and enter messages.
    std::vector<Pair> current;
    for (auto& recPtr : colliders) {
        ColliderRecord& a = *recPtr;
        // The search starts from colliders that have a body, so two static colliders never form a
        // pair.
        if (!a.owner || !a.fixture) continue;
        const b2Body* bodyA = a.fixture->GetBody();
        Query(a.fixture->GetAABB(0));
        for (b2Fixture* f : collector.found) {
            ColliderRecord* b = RecordOf(f);
            // Colliders on the same body move as one and do not trigger each other.
            if (!b || b == &a || f->GetBody() == bodyA) continue;
            // At least one of the two must be a trigger. Solid pairs are left to Box2D's contacts.
            if (!a.sensor && !b->sensor) continue;
            // A static b is exempt because the outer loop skips it, so this is the only side from
            // which its pair can be found.
            if (b->owner && b->serial < a.serial) continue;  // found from b's side
            if (!b2TestOverlap(a.fixture->GetShape(), 0, f->GetShape(), 0, bodyA->GetTransform(), f->GetBody()->GetTransform())) continue;
            Pair p;
            // The lower serial goes first, so a pair has the same form whichever side found it and
            // can be matched with the previous step.
            const bool aFirst = a.serial < b->serial;
            p.a = aFirst ? a.serial : b->serial;
            p.b = aFirst ? b->serial : a.serial;
            p.first = aFirst ? a.collider : b->collider;
            p.second = aFirst ? b->collider : a.collider;
            current.push_back(std::move(p));
        }
    }
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end(), [](const Pair& x, const Pair& y) { return x.SameAs(y); }),
                  current.end());

    std::vector<Pair> entered, exited;
    // With old overlaps 1-3 and 2-5 and current ones 2-5 and 4-6, entered holds 4-6 and exited
    // holds 1-3. The pair 2-5 is in both and sends nothing.
    std::set_difference(current.begin(), current.end(), overlaps.begin(), overlaps.end(), std::back_inserter(entered));
    std::set_difference(overlaps.begin(), overlaps.end(), current.begin(), current.end(), std::back_inserter(exited));
    // Stored before any handler runs, so a handler that asks about overlaps sees the new state. A
    // collider detached by a handler is removed from this list, while the loops below work on
    // their own vectors.
    overlaps = std::move(current);
    Dispatch(exited, false);
    Dispatch(entered, true);
}

bool PhysicsWorld::Impl::IsLive(const Pair& pair) {
    const Collider* a = pair.first.Get();
    const Collider* b = pair.second.Get();
    // Comparing serials catches a collider that left and joined again meanwhile: it is alive and
    // has a record, but its new serial shows that this pair belongs to its earlier stay.
    return a && b && a->record_ && b->record_ && a->record_->serial == pair.a && b->record_->serial == pair.b;
}

void PhysicsWorld::Impl::Dispatch(const std::vector<Pair>& pairs, bool enter) {
    for (const Pair& pair : pairs) {
        // Each side is told about the other. The second call checks the pair again, since handlers
        // of the first may have ended it.
        Deliver(pair, pair.first, pair.second, enter);
        Deliver(pair, pair.second, pair.first, enter);
    }
}

void PhysicsWorld::Impl::Deliver(const Pair& pair, const Handle<Collider>& self, const Handle<Collider>& other, bool enter) {
    if (!IsLive(pair)) return;
    // Handlers may destroy, deactivate or add anything: take handles first, check before each call.
    std::vector<Handle<Component>> receivers;
    // Safe to follow after IsLive, which has shown that both handles resolve and both colliders
    // have records.
    const Engine::GameObject& own = self->gameObject();
    for (const auto& c : own.Components()) receivers.emplace_back(c.get());
    // The components on the body's object are told as well, after those on the collider's own
    // object. If both are the same object they are listed only once.
    if (const BodyRecord* owner = self->record_->owner) {
        const Engine::GameObject& bodyObject = owner->rigidbody->gameObject();
        if (&bodyObject != &own) {
            for (const auto& c : bodyObject.Components()) receivers.emplace_back(c.get());
        }
    }
    for (const Handle<Component>& h : receivers) {
        // Checked before each call because it protects other.Get() below, which is dereferenced
        // without a test of its own.
        if (!IsLive(pair)) return;
        Component* receiver = h.Get();
        if (!receiver || !receiver->IsActiveAndEnabled()) continue;
        if (enter)
            receiver->OnTriggerEnter(*other.Get());
        else
            receiver->OnTriggerExit(*other.Get());
    }
}

// --- Queries ----------------------------------------------------------------------------------

void PhysicsWorld::Impl::Query(const b2AABB& box) {
    collector.found.clear();
    b2.QueryAABB(&collector, box);
}

bool PhysicsWorld::Impl::Selectable(const ColliderRecord& rec, int layerMask) const {
    // The fixture test comes first because a collider that never had a finite pose has none. The
    // active check covers a collider that is still recorded but no longer enabled.
    return rec.fixture && rec.collider->IsActiveAndEnabled() && LayerMask(layerMask).Contains(rec.collider->Layer());
}

bool PhysicsWorld::Impl::Contains(const ColliderRecord& rec, b2Vec2 point) {
    const b2Shape* shape = rec.fixture->GetShape();
    if (shape->GetType() != b2Shape::e_edge) return rec.fixture->TestPoint(point);
    // Box2D's edges contain no points; a capsule contains those within its radius of the segment.
    const auto* edge = static_cast<const b2EdgeShape*>(shape);
    // The edge's vertices are in the body's frame, so the point is brought there too.
    const b2Vec2 local = b2MulT(rec.fixture->GetBody()->GetTransform(), point);
    const b2Vec2 seg = edge->m_vertex2 - edge->m_vertex1;
    const float lengthSq = seg.LengthSquared();
    // Position of the nearest point along the segment, 0 at the first end and 1 at the second. For
    // (-1, 0) to (3, 0) and the point (5, 1) it is 6 / 4 = 1.5, clamped to 1; the squared distance
    // from (3, 0) is 5, so a radius of 2 does not reach it. A segment without length uses its
    // first end.
    float t = lengthSq > 0.0f ? b2Dot(local - edge->m_vertex1, seg) / lengthSq : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const b2Vec2 closest = edge->m_vertex1 + t * seg;
    return (local - closest).LengthSquared() <= edge->m_radius * edge->m_radius;
}

// --- PhysicsWorld -----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine::World& world) : impl_(std::make_unique<Impl>(world)) {
    // Asked before this object enters the registry, or it would find itself.
    if (Of(world)) {
        Log::Error("PhysicsWorld: this world already has a physics world; the new one stays idle");
        return;
    }
    Registry().push_back(this);
    Links().push_back(std::make_unique<SystemLink>(this));
    impl_->link = Links().back().get();
    world.AddSystem(impl_->link);
    // Has to be set before the loops below, because Attach turns everything away while it is
    // false.
    impl_->registered = true;
    // Whatever is already active joins now, bodies first so colliders find them.
    for (Rigidbody* rb : world.FindObjectsOfType<Rigidbody>()) {
        if (rb->IsActiveAndEnabled()) Attach(*rb);
    }
    for (Collider* c : world.FindObjectsOfType<Collider>()) {
        if (c->IsActiveAndEnabled()) Attach(*c);
    }
}

PhysicsWorld::~PhysicsWorld() {
    // An idle physics world attached nothing and has no link.
    if (!impl_->registered) return;
    for (auto& c : impl_->colliders) {
        // The components may live on, so they must not keep pointers to records that are about to
        // be freed. Box2D's bodies and fixtures go with impl_, without a call for each.
        c->collider->record_ = nullptr;
        c->collider->physics_ = nullptr;
    }
    for (auto& b : impl_->bodies) {
        Rigidbody& rb = *b->rigidbody;
        rb.record_ = nullptr;
        rb.physics_ = nullptr;
        rb.pendingPosition_.reset();
        rb.pendingRotation_.reset();
    }
    impl_->link->target = nullptr;  // never touches the world: it may be gone already
    std::erase(Registry(), this);
}

PhysicsWorld* PhysicsWorld::Current() {
    Engine::World* world = Engine::World::CurrentOrNull();
    return world ? Of(*world) : nullptr;
}

PhysicsWorld* PhysicsWorld::Of(const Engine::World& world) {
    for (PhysicsWorld* p : Registry()) {
        // Compares addresses: the world is recognised by identity.
        if (&p->impl_->world == &world) return p;
    }
    return nullptr;
}

PhysicsWorld* PhysicsWorld::For(const Component& component) {
    PhysicsWorld* physics = Of(component.world());
    if (!physics) {
        // Static, so the warning appears once in the whole process, however many worlds or
        // components lack physics.
        static bool warned = false;
        if (!warned) {
            warned = true;
            Log::Warning("Physics: this world has no PhysicsWorld; colliders and rigidbodies stay out of the simulation");
        }
    }
    return physics;
}

// Like ResolveOwner, but goes by the Enabled flag and not by records, so it also gives an answer
// for bodies that have not joined a physics world.
Rigidbody* PhysicsWorld::NearestRigidbody(const Collider& collider) {
    for (const Transform* t = &collider.transform(); t; t = t->Parent()) {
        for (const auto& c : t->gameObject().Components()) {
            auto* rb = dynamic_cast<Rigidbody*>(c.get());
            if (rb && rb->IsAlive() && rb->Enabled()) return rb;
        }
    }
    return nullptr;
}

Rigidbody* PhysicsWorld::OwnerOf(const Collider& collider) const {
    if (!collider.record_) return nullptr;
    // Resolved afresh instead of read from the record, whose owner is only as recent as the last
    // sync.
    BodyRecord* owner = impl_->ResolveOwner(collider);
    return owner ? owner->rigidbody : nullptr;
}

Engine::World& PhysicsWorld::GetWorld() const { return impl_->world; }

// Only makes the record. Owner, static body and fixture follow at the next Sync, so the order in
// which a collider and its Rigidbody join does not matter. A second call for an attached collider
// does nothing.
void PhysicsWorld::Attach(Collider& collider) {
    if (collider.record_ || !impl_->registered) return;
    auto rec = std::make_unique<ColliderRecord>();
    rec->collider = &collider;
    rec->serial = impl_->nextSerial++;
    collider.record_ = rec.get();
    collider.physics_ = this;
    impl_->colliders.push_back(std::move(rec));
}

// Undoes Attach and removes the Box2D side at once. The erase comes last because it frees rec,
// which the earlier steps still use.
void PhysicsWorld::Detach(Collider& collider) {
    ColliderRecord* rec = collider.record_;
    if (!rec) return;
    impl_->DestroyFixture(*rec);
    impl_->DropOverlaps(rec->serial);
    collider.record_ = nullptr;
    collider.physics_ = nullptr;
    std::erase_if(impl_->colliders, [rec](const std::unique_ptr<ColliderRecord>& r) { return r.get() == rec; });
}

// Unlike a collider, a Rigidbody gets its Box2D body right away, at the pose of its transform. Its
// mass is set at the next Sync, since massDirty starts as true.
void PhysicsWorld::Attach(Rigidbody& rigidbody) {
    if (rigidbody.record_ || !impl_->registered) return;
    auto rec = std::make_unique<BodyRecord>();
    rec->rigidbody = &rigidbody;
    PlanePose pose = Plane::PoseOf(rigidbody.transform());
    if (!Plane::IsFinite(pose)) pose = PlanePose{};  // the next sync reports it
    b2BodyDef def;
    def.type = rigidbody.isKinematic_ ? b2_kinematicBody : b2_dynamicBody;
    def.position = pose.p;
    def.angle = pose.angle;
    def.linearDamping = rigidbody.drag_;
    def.angularDamping = rigidbody.angularDrag_;
    def.fixedRotation = rigidbody.freezeRotation_;
    rec->body = impl_->b2.CreateBody(&def);
    rec->synced = pose;
    rigidbody.record_ = rec.get();
    rigidbody.physics_ = this;
    // Moves and forces queued before joining are dropped, so the body starts without leftovers
    // from an earlier stay.
    rigidbody.pendingPosition_.reset();
    rigidbody.pendingRotation_.reset();
    rigidbody.pendingForce_ = Vector3::Zero();
    rigidbody.pendingImpulse_ = Vector3::Zero();
    impl_->bodies.push_back(std::move(rec));
}

void PhysicsWorld::Detach(Rigidbody& rigidbody) {
    BodyRecord* rec = rigidbody.record_;
    if (!rec) return;
    // Its colliders lose their fixtures now and find their new body (or none) at the next sync.
    for (auto& c : impl_->colliders) {
        if (c->owner == rec) {
            // Done before DestroyBody, which frees all fixtures still on the body and would leave
            // the collider records pointing at them.
            impl_->DestroyFixture(*c);
            c->owner = nullptr;
        }
    }
    impl_->b2.DestroyBody(rec->body);
    rigidbody.record_ = nullptr;
    rigidbody.physics_ = nullptr;
    rigidbody.pendingPosition_.reset();
    rigidbody.pendingRotation_.reset();
    rigidbody.pendingForce_ = Vector3::Zero();
    rigidbody.pendingImpulse_ = Vector3::Zero();
    std::erase_if(impl_->bodies, [rec](const std::unique_ptr<BodyRecord>& r) { return r.get() == rec; });
}

void PhysicsWorld::OnFixedStep(float dt) {
    // Written as a negation so that NaN is refused together with zero and negative steps;
    // ApplyQueued divides by dt.
    if (!(dt > 0.0f)) return;
    // The order is fixed: component changes go in first, queued moves build on them, Box2D steps,
    // results return to the transforms, and triggers are judged on the final poses. Handlers run
    // last, when no loop over the records is in progress that they could disturb.
    impl_->Sync();
    impl_->ApplyQueued(dt);
    impl_->b2.Step(dt, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
    impl_->AfterStep();
    impl_->UpdateTriggers();
}

void PhysicsWorld::OnComponentDestroyed(Component& component) {
    // The physics_ test leaves alone components that belong to another physics world or to none.
    if (auto* c = dynamic_cast<Collider*>(&component); c && c->physics_ == this) Detach(*c);
    if (auto* rb = dynamic_cast<Rigidbody*>(&component); rb && rb->physics_ == this) Detach(*rb);
}

void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

// Treats each collider as a flat face at TopHeight. The ray is cut with that height, and the
// crossing point is tested against the outline in the sea plane, so the sides of a collider are
// never hit.
bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    const Vector3 dir = ray.direction.Normalized();
    // A nearly level ray has no usable crossing with a horizontal face, and dividing by dir.y
    // would blow up. The negated comparison also refuses a NaN distance.
    if (std::fabs(dir.y) < 1e-6f || !(maxDistance >= 0.0f)) return false;
    const float reach = std::min(maxDistance, FARTHEST_RAY);
    const Vector3 from = ray.origin;
    const Vector3 to = from + dir * reach;
    if (!Finite(from.x) || !Finite(from.y) || !Finite(from.z) || !Finite(to.x) || !Finite(to.z)) return false;
    // Transforms may have moved since the last step, so the query first brings the fixtures up to
    // date.
    impl_->Sync();
    b2AABB box;
    // Covers the ray's path seen from above. The margin gives a box with some area even to a
    // vertical ray, whose path is a single point.
    box.lowerBound = b2Vec2(std::min(from.x, to.x) - MIN_EXTENT, std::min(from.z, to.z) - MIN_EXTENT);
    box.upperBound = b2Vec2(std::max(from.x, to.x) + MIN_EXTENT, std::max(from.z, to.z) + MIN_EXTENT);
    impl_->Query(box);
    const ColliderRecord* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (b2Fixture* f : impl_->collector.found) {
        const ColliderRecord* rec = RecordOf(f);
        if (!rec || !impl_->Selectable(*rec, layerMask)) continue;
        // Distance at which the ray reaches the top. From a height of 10 with direction (0.6,
        // -0.8, 0), a top at 2 is reached at -8 / -0.8 = 10, which is 6 units further along x.
        const float t = (rec->collider->TopHeight() - from.y) / dir.y;
        // Drops faces behind the origin and beyond the reach; a NaN fails both comparisons and is
        // dropped too.
        if (!(t >= 0.0f && t <= reach)) continue;
        const Vector3 p = from + dir * t;
        if (!Impl::Contains(*rec, b2Vec2(p.x, p.z))) continue;
        // Equal distances go to the collider that joined first, so the result does not depend on
        // the order in which Box2D reports fixtures.
        if (t < bestDistance || (t == bestDistance && best && rec->serial < best->serial)) {
            best = rec;
            bestDistance = t;
        }
    }
    // On a miss, hit keeps whatever the caller had in it.
    if (!best) return false;
    hit.point = from + dir * bestDistance;
    hit.normal = Vector3::Up();
    hit.distance = bestDistance;
    hit.collider = best->collider;
    hit.rigidbody = best->owner ? best->owner->rigidbody : nullptr;
    hit.transform = &best->collider->transform();
    return true;
}

Collider* PhysicsWorld::OverlapPoint(Vector3 point, int layerMask) {
    if (!Finite(point.x) || !Finite(point.z)) return nullptr;
    impl_->Sync();
    const b2Vec2 p(point.x, point.z);
    b2AABB box;
    box.lowerBound = p - b2Vec2(MIN_EXTENT, MIN_EXTENT);
    box.upperBound = p + b2Vec2(MIN_EXTENT, MIN_EXTENT);
    impl_->Query(box);
    const ColliderRecord* best = nullptr;
    for (b2Fixture* f : impl_->collector.found) {
        const ColliderRecord* rec = RecordOf(f);
        if (!rec || !impl_->Selectable(*rec, layerMask) || !Impl::Contains(*rec, p)) continue;
        // The earliest to join wins where colliders overlap. Height plays no part, as only x and z
        // of the point are used.
        if (!best || rec->serial < best->serial) best = rec;
    }
    return best ? best->collider : nullptr;
}

std::vector<Collider*> PhysicsWorld::OverlapCircle(Vector3 center, float radius, int layerMask) {
    std::vector<Collider*> out;
    // The negated test refuses NaN as well as negative radii. A radius of 0 is allowed and raised
    // to MIN_EXTENT below.
    if (!Finite(center.x) || !Finite(center.z) || !(radius >= 0.0f) || !Finite(radius)) return out;
    impl_->Sync();
    b2CircleShape circle;
    circle.m_p = b2Vec2(center.x, center.z);
    circle.m_radius = std::max(radius, MIN_EXTENT);
    // The circle's centre is already in world coordinates, so it needs no transform of its own.
    b2Transform identity;
    identity.SetIdentity();
    b2AABB box;
    circle.ComputeAABB(&box, identity, 0);
    impl_->Query(box);
    std::vector<const ColliderRecord*> hits;
    for (b2Fixture* f : impl_->collector.found) {
        const ColliderRecord* rec = RecordOf(f);
        if (!rec || !impl_->Selectable(*rec, layerMask)) continue;
        // The exact test between shapes; touching the circle is enough, and the collider's centre
        // need not lie inside it.
        if (b2TestOverlap(&circle, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform())) hits.push_back(rec);
    }
    // Sorted by order of joining, to give callers a stable order in place of that of Box2D's tree.
    std::sort(hits.begin(), hits.end(), [](const ColliderRecord* a, const ColliderRecord* b) { return a->serial < b->serial; });
    for (const ColliderRecord* rec : hits) out.push_back(rec->collider);
    return out;
}

std::size_t PhysicsWorld::ColliderCount() const { return impl_->colliders.size(); }

// Counts Box2D bodies, so it includes the one made for each static collider, and those appear only
// once a sync has run.
std::size_t PhysicsWorld::BodyCount() const { return static_cast<std::size_t>(impl_->b2.GetBodyCount()); }

std::size_t PhysicsWorld::TriggerOverlapCount() const { return impl_->overlaps.size(); }

// Reads the list left by the last trigger update and computes nothing, so a move made since then
// does not show. Two solid colliders give false even where they touch, because the list holds only
// pairs with a trigger.
bool PhysicsWorld::AreOverlapping(const Collider& a, const Collider& b) const {
    if (!a.record_ || !b.record_ || a.physics_ != this || b.physics_ != this) return false;
    // Pairs are stored with the lower serial first, so sorting the two here makes the order of the
    // arguments irrelevant.
    const std::uint64_t lo = std::min(a.record_->serial, b.record_->serial);
    const std::uint64_t hi = std::max(a.record_->serial, b.record_->serial);
    return std::any_of(impl_->overlaps.begin(), impl_->overlaps.end(), [&](const Impl::Pair& p) { return p.a == lo && p.b == hi; });
}

}  // namespace Platform::Physics
