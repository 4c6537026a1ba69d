// Trigger events as the boat's hull meets coins, swimmers and obstacles: who gets called, with
// which collider, how often, and what handlers may do to the scene while events are delivered.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Log.h"
#include "PhysicsScene.h"

namespace Platform::Physics::Testing {
namespace {

using PhysicsTriggers = PhysicsScene;

// Static stands for an object with no Rigidbody at all; the other two pass the kinematic flag to
// Body.
enum class Kind { Static, Kinematic, Dynamic };
// Moving by MovePosition needs a body, so a row with a Static mover has to use Transform.
enum class Driver { MovePosition, Transform };

struct PairCase {
    const char* name;
    Kind moverKind;
    bool moverTrigger;
    Driver driver;
    Kind restingKind;
    bool restingTrigger;
    bool fires;
};

class TriggerPairs : public PhysicsScene, public ::testing::WithParamInterface<PairCase> {};

// The mover sails along x through a resting 1x1 box at the origin and back into it.
TEST_P(TriggerPairs, EnterFiresOncePerOverlapOnBothSidesWithTheOtherCollider) {
    const PairCase& c = GetParam();
    GameObject* mover = Make("Hull", "Boat", {-3, 0, 0});
    Sphere(mover, 0.5f, c.moverTrigger);
    Rigidbody* moverBody = c.moverKind == Kind::Static ? nullptr : Body(mover, c.moverKind == Kind::Kinematic);
    Probe(mover);
    GameObject* resting = Make("Coin", "Coin", {0, 0, 0});
    resting->SetLayer(9);
    Box(resting, {1, 1, 1}, c.restingTrigger);
    if (c.restingKind != Kind::Static) Body(resting, c.restingKind == Kind::Kinematic);
    Probe(resting);

    struct Leg {
        float x;
        int enters;  // cumulative, per side
        int exits;
    };
    // The sphere's radius and the box's half width are 0.5 each, so the two overlap while |x| is
    // below 1. The hull is out at -2, in from -0.6 to 0.6, which is one enter, out at 2.5, which
    // is one exit, still out at 3, and in again at 0.2, which makes two enters.
    const Leg legs[] = {{-2, 0, 0}, {-0.6f, 1, 0}, {0, 1, 0}, {0.6f, 1, 0}, {2.5f, 1, 1}, {3, 1, 1}, {0.2f, 2, 1}};
    for (const Leg& leg : legs) {
        if (c.driver == Driver::MovePosition)
            moverBody->MovePosition({leg.x, 0, 0});
        else
            mover->GetTransform().SetPosition({leg.x, 0, 0});
        Step();
        const int enters = c.fires ? leg.enters : 0;
        const int exits = c.fires ? leg.exits : 0;
        EXPECT_EQ(Count("Hull", true, "Coin"), enters) << c.name << " at x=" << leg.x;
        EXPECT_EQ(Count("Coin", true, "Hull"), enters) << c.name << " at x=" << leg.x;
        EXPECT_EQ(Count("Hull", false, "Coin"), exits) << c.name << " at x=" << leg.x;
        EXPECT_EQ(Count("Coin", false, "Hull"), exits) << c.name << " at x=" << leg.x;
    }
    // Counts alone would not notice a handler given its own collider; here each side must have
    // been handed the other one. A receiver other than the hull is the coin, the only other object
    // with a probe.
    for (const TriggerEvent& e : events) {
        if (e.receiver == "Hull") {
            EXPECT_EQ(e.otherTag, "Coin") << c.name;
            EXPECT_EQ(e.otherLayer, 9) << c.name;
        } else {
            EXPECT_EQ(e.otherTag, "Boat") << c.name;
        }
    }
}

// The firing rows have a body on at least one side and a trigger on at least one side. The fifth
// row has no body and the sixth no trigger, so neither fires. Test names use the index because
// gtest allows no spaces or punctuation in them.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerPairs,
    ::testing::Values(
        PairCase{"kinematic trigger hull moved by physics against a static coin", Kind::Kinematic, true,
                 Driver::MovePosition, Kind::Static, false, true},
        PairCase{"kinematic hull moved by its transform into a static trigger", Kind::Kinematic, false, Driver::Transform,
                 Kind::Static, true, true},
        PairCase{"dynamic hull moved by physics into a kinematic trigger", Kind::Dynamic, false, Driver::MovePosition,
                 Kind::Kinematic, true, true},
        PairCase{"dynamic trigger hull against a static collider", Kind::Dynamic, true, Driver::MovePosition,
                 Kind::Static, false, true},
        PairCase{"two static colliders never trigger, even when one is a trigger", Kind::Static, true,
                 Driver::Transform, Kind::Static, true, false},
        PairCase{"no trigger on either side: no trigger events", Kind::Kinematic, false, Driver::MovePosition,
                 Kind::Static, false, false}),
    [](const ::testing::TestParamInfo<PairCase>& caseInfo) { return "Case" + std::to_string(caseInfo.index); });

TEST_F(PhysicsTriggers, ScriptMovedStaticObstacleEntersARestingDynamicHull) {
    GameObject* hull = Make("Hull", "Boat", {0, 0, 0});
    Sphere(hull, 0.5f, true);
    Body(hull, false);
    Probe(hull);
    GameObject* obstacle = Make("Obstacle", "Obstacle", {0, 0, 4});
    Box(obstacle, {1, 1, 1}, false);
    // The obstacle moves 0.5 per step from z = 4 and reaches 1 in the sixth, where the box's half
    // depth and the sphere's radius of 0.5 each just touch. The limit of 8 ends the loop if no
    // event comes.
    for (int i = 0; i < 8 && Count("Hull", true) == 0; ++i) {
        obstacle->GetTransform().Translate({0, 0, -0.5f});
        Step();
    }
    ASSERT_EQ(Count("Hull", true, "Obstacle"), 1) << "an obstacle moved by its script must sink the boat";
    EXPECT_FLOAT_EQ(obstacle->GetTransform().Position().z, 1.0f) << "entered on the first step that overlaps";
    Step(5);
    EXPECT_EQ(Count("Hull", true), 1) << "resting in the overlap must not fire again";
}

TEST_F(PhysicsTriggers, ADeactivatedObjectNeverFiresAndEntersAgainAfterReactivation) {
    GameObject* hull = Make("Hull", "Boat", {0, 0, 0});
    Sphere(hull, 0.5f, true);
    Body(hull, true);
    Probe(hull);
    GameObject* coin = Make("Coin", "Coin", {0, 0, 0});
    Sphere(coin, 0.5f, false);
    GameObject* hidden = Make("HiddenCoin", "Coin", {0, 0, 0});
    Sphere(hidden, 0.5f, false);
    hidden->SetActive(false);
    GameObject* disabled = Make("DisabledCoin", "Coin", {0, 0, 0});
    Sphere(disabled, 0.5f, false)->SetEnabled(false);

    Step();
    EXPECT_EQ(Count("Hull", true, "Coin"), 1);
    EXPECT_EQ(Count("Hull", true, "HiddenCoin"), 0) << "an inactive coin must not be collected";
    EXPECT_EQ(Count("Hull", true, "DisabledCoin"), 0) << "a disabled collider must not be met";

    coin->SetActive(false);
    // Read with no step in between: SetActive itself must drop the pair, or the coin's return
    // could look like the same overlap going on and send no enter.
    EXPECT_EQ(physics.TriggerOverlapCount(), 0u) << "leaving the simulation forgets the overlap at once";
    Step(3);
    EXPECT_EQ(Count("Hull", true, "Coin"), 1);
    EXPECT_EQ(Count("Hull", false, "Coin"), 0) << "a deactivated coin sends no exit";

    coin->SetActive(true);  // a pooled coin comes back where the hull rests
    hidden->SetActive(true);
    Step();
    EXPECT_EQ(Count("Hull", true, "Coin"), 2) << "a reactivated coin must be collectable again";
    EXPECT_EQ(Count("Hull", true, "HiddenCoin"), 1);
    Step(3);
    // Two enters for the coin and one for the hidden coin make 3, so the disabled one still adds
    // nothing and nothing fires twice.
    EXPECT_EQ(Count("Hull", true), 3);
}

TEST_F(PhysicsTriggers, APooledCoinTakenElsewhereCarriesNoOldOverlap) {
    GameObject* hull = Make("Hull", "Boat", {0, 0, 0});
    Sphere(hull, 0.5f, true);
    Rigidbody* body = Body(hull, true);
    Probe(hull);
    GameObject* coin = Make("Coin", "Coin", {0, 0, 0});
    Sphere(coin, 0.5f, false);
    Step();
    ASSERT_EQ(Count("Hull", true), 1);

    // Back to the pool, out again at another spot in the same frame.
    coin->SetActive(false);
    // The coin moves while it is out of the simulation and returns 5 units from the hull. The old
    // overlap has ended, yet neither an exit nor a second enter may come from the trip.
    coin->GetTransform().SetPosition({5, 0, 0});
    coin->SetActive(true);
    Step();
    EXPECT_EQ(Count("Hull", true), 1);
    EXPECT_EQ(Count("Hull", false), 0);
    body->MovePosition({5, 0, 0});
    Step();
    EXPECT_EQ(Count("Hull", true), 2);
}

TEST_F(PhysicsTriggers, DestroyingObjectsInsideOnTriggerEnterIsSafe) {
    GameObject* hull = Make("Hull", "Boat", {0, 0, 0});
    Sphere(hull, 0.5f, true);
    Body(hull, true);
    // The first handler collects coins by destroying them; the second must never see a dead coin.
    Probe(hull)->onEnter = [](Collider& other) {
        if (other.CompareTag("Coin")) GameObject::Destroy(&other.gameObject());
    };
    // A second probe on the same hull records its own calls, so a contact both handlers see counts
    // twice for the hull.
    Probe(hull);
    for (const char* name : {"CoinA", "CoinB"}) {
        GameObject* coin = Make(name, "Coin", {0, 0, 0});
        Sphere(coin, 0.5f, false);
        Probe(coin);
    }
    GameObject* rock = Make("Rock", "Rock", {0, 0, 0});
    Box(rock, {1, 1, 1}, false);
    Probe(rock);

    Step();
    EXPECT_EQ(Count("Hull", true, "CoinA"), 1) << "only the destroying handler saw CoinA";
    EXPECT_EQ(Count("Hull", true, "CoinB"), 1);
    // The coins have probes of their own, which would be called for the same pair; the destroy in
    // the hull's handler comes first and cancels that call.
    EXPECT_EQ(Count("CoinA", true), 0) << "a destroyed coin gets no call";
    EXPECT_EQ(Count("CoinB", true), 0);
    EXPECT_EQ(Count("Hull", true, "Rock"), 2) << "both hull handlers see the rock";
    EXPECT_EQ(Count("Rock", true, "Hull"), 1);
    Step(3);
    EXPECT_EQ(physics.ColliderCount(), 2u);
    EXPECT_EQ(world.ObjectCount(), 2u);

    // A handler that destroys the receiving hull itself: later pairs of the hull are skipped.
    events.clear();
    GameObject* hull2 = Make("Hull2", "Boat", {10, 0, 0});
    Sphere(hull2, 0.5f, true);
    Body(hull2, true);
    Probe(hull2)->onEnter = [hull2](Collider&) { GameObject::Destroy(hull2); };
    for (const char* name : {"RockA", "RockB"}) {
        GameObject* r = Make(name, "Rock", {10, 0, 0});
        Sphere(r, 0.5f, false);
        Probe(r);
    }
    Step(3);
    EXPECT_EQ(Count("Hull2", true), 1);
    // The rock in the hull's one delivered pair gets no call either, since by its turn the other
    // object is destroyed.
    EXPECT_EQ(Count("RockA", true) + Count("RockB", true), 0);
}

TEST_F(PhysicsTriggers, DeactivatingTheHullInsideAHandlerStopsTheRestAndReentersLater) {
    GameObject* hull = Make("Hull", "Boat", {0, 0, 0});
    Sphere(hull, 0.5f, true);
    Body(hull, true);
    bool deactivate = true;
    Probe(hull)->onEnter = [&deactivate, hull](Collider&) {
        if (deactivate) hull->SetActive(false);
    };
    for (const char* name : {"CoinA", "CoinB"}) Sphere(Make(name, "Coin", {0, 0, 0}), 0.5f, false);

    Step();
    ASSERT_EQ(Count("Hull", true), 1) << "the hull left the simulation after its first contact";
    EXPECT_EQ(events[0].otherName, "CoinA") << "pairs are delivered in the order the colliders joined";
    deactivate = false;
    hull->SetActive(true);
    Step();
    EXPECT_EQ(Count("Hull", true, "CoinA"), 2);
    // CoinB is at 1 because its pair from the first round was dropped, not held back for later.
    EXPECT_EQ(Count("Hull", true, "CoinB"), 1);
}

TEST_F(PhysicsTriggers, AChildColliderReportsToItsObjectAndToTheBodysObject) {
    GameObject* boat = Make("Hull", "Boat", {0, 0, 0});
    // The turn takes the bow from its local (0, 0, 2) to (2, 0, 0) in the world, where the swimmer
    // waits. The coin sits at the unturned spot to catch an offset used without the rotation.
    boat->GetTransform().SetEulerAngles({0, 90, 0});  // forward (+z) now points along +x
    // Only the boat has a Rigidbody; the bow's collider belongs to it through the parent, so one
    // contact calls probes on both objects.
    Body(boat, true);
    Probe(boat);
    GameObject* bow = Make("Bow", "Boat", {0, 0, 2}, boat);
    Sphere(bow, 0.4f, true);
    Probe(bow);
    GameObject* coin = Make("Coin", "Coin", {0, 0, 2});  // where the bow would be without the turn
    Sphere(coin, 0.3f, false);
    GameObject* swimmer = Make("Swimmer", "Character", {2, 0, 0});
    Sphere(swimmer, 0.3f, false);

    Step();
    EXPECT_EQ(Count("Bow", true, "Swimmer"), 1);
    EXPECT_EQ(Count("Hull", true, "Swimmer"), 1) << "the body's object hears its child colliders";
    EXPECT_EQ(Count("Bow", true, "Coin"), 0) << "the child collider must follow the parent's turn";
    EXPECT_EQ(bow->GetComponent<SphereCollider>()->AttachedRigidbody(), boat->GetComponent<Rigidbody>());
}

TEST_F(PhysicsTriggers, CollidersFollowScaleAndTriggerChangesOfTheirTransform) {
    GameObject* hull = Make("Hull", "Boat", {0, 0, 0});
    Sphere(hull, 0.5f, false);
    Body(hull, true);
    Probe(hull);
    GameObject* zone = Make("Zone", "Character", {1.6f, 0, 0});
    BoxCollider* box = Box(zone, {1, 1, 1}, true);
    Step();
    EXPECT_EQ(Count("Hull", true), 0);
    // Unscaled, the zone begins at x = 1.1 and the hull ends at 0.5. Three times as wide, its half
    // width is 1.5 and it begins at 0.1, inside the hull.
    zone->GetTransform().SetLocalScale({3, 1, 3});
    Step();
    EXPECT_EQ(Count("Hull", true), 1) << "a scaled-up zone must reach the hull";
    // The shapes still overlap after this; the exit comes from the rule that a pair needs a
    // trigger, not from any distance.
    box->SetIsTrigger(false);
    Step();
    EXPECT_EQ(Count("Hull", false), 1) << "with no trigger left the overlap ends";
    box->SetIsTrigger(true);
    Step();
    EXPECT_EQ(Count("Hull", true), 2);
}

TEST_F(PhysicsTriggers, RigidbodyAddedAfterItsColliderTakesTheColliderAlong) {
    GameObject* hull = Make("Hull", "Boat", {-3, 0, 0});
    Sphere(hull, 0.5f, true);  // static for now: no events against another static collider
    Probe(hull);
    Sphere(Make("Coin", "Coin", {0, 0, 0}), 0.5f, false);
    // The collider is already there as a static one, and has to be moved over to the body for the
    // pair to count.
    Rigidbody* body = Body(hull, true);
    body->MovePosition({0, 0, 0});
    Step();
    EXPECT_EQ(Count("Hull", true, "Coin"), 1);
    GameObject::Destroy(body);
    Step();
    EXPECT_EQ(Count("Hull", false, "Coin"), 1) << "without its body the hull is static again: the pair no longer counts";
}

TEST_F(PhysicsTriggers, CollidersActiveBeforeThePhysicsWorldJoinIt) {
    // From here new objects belong to this second world and not to the fixture's, as the two
    // collider counts below show.
    Engine::World other;
    GameObject* hull = GameObject::Create("Hull");
    Sphere(hull, 0.5f, true);
    Body(hull, true);
    Probe(hull);
    Sphere(GameObject::Create("Coin"), 0.5f, false);
    // Built after the colliders became active, so it has to collect those already there rather
    // than wait for them to announce themselves.
    PhysicsWorld late(other);
    EXPECT_EQ(late.ColliderCount(), 2u);
    other.Frame(0.02f);
    EXPECT_EQ(Count("Hull", true, "Coin"), 1);
    EXPECT_EQ(physics.ColliderCount(), 0u) << "the first world's physics must not take the second world's colliders";
}

TEST(PhysicsWorldLifetime, WorldAndPhysicsMayEndInEitherOrder) {
    // The world first, as an app tearing down its members in declaration order might.
    auto world = std::make_unique<Engine::World>();
    auto physics = std::make_unique<PhysicsWorld>(*world);
    GameObject* hull = GameObject::Create("Hull");
    hull->AddComponent<SphereCollider>()->SetIsTrigger(true);
    hull->AddComponent<Rigidbody>();
    GameObject::Create("Coin")->AddComponent<SphereCollider>();
    world->Frame(0.02f);
    EXPECT_EQ(physics->TriggerOverlapCount(), 1u);
    // Tears down the objects while the physics is still alive, so their colliders and bodies must
    // leave it on the way out.
    world.reset();
    EXPECT_EQ(physics->ColliderCount(), 0u);
    EXPECT_EQ(physics->BodyCount(), 0u);
    // Runs with the world already gone, so the physics may not reach for it here.
    physics.reset();

    // The physics first: the world keeps running and tearing down without it.
    world = std::make_unique<Engine::World>();
    physics = std::make_unique<PhysicsWorld>(*world);
    GameObject* coin = GameObject::Create("Coin");
    auto* collider = coin->AddComponent<SphereCollider>();
    auto* body = coin->AddComponent<Rigidbody>();
    world->Frame(0.02f);
    physics.reset();
    EXPECT_FALSE(collider->InSimulation());
    EXPECT_FALSE(body->InSimulation());
    // The body now has no simulation behind it. The call must do no harm and the move must not
    // reach the transform.
    body->MovePosition({1, 0, 1});
    world->Frame(0.02f);
    EXPECT_EQ(coin->GetTransform().Position(), Vector3(0, 0, 0));
    // Destroying the coin after the physics has ended must not make its collider or body sign off
    // from an object that is gone.
    GameObject::Destroy(coin);
    world->Frame(0.02f);
    world.reset();
}

}  // namespace
}  // namespace Platform::Physics::Testing
