// Picking through the top-down camera, as the touch handling does: which collider a screen point
// lands on for a layer mask, and where.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Platform/Engine/Log.h"
#include "Platform/Physics/CapsuleCollider.h"
#include "Platform/Physics/LayerMask.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Render/Camera.h"
#include "PhysicsScene.h"

namespace Platform::Physics::Testing {
namespace {

using Engine::Vector2;
using PhysicsOutlines = PhysicsScene;

class PhysicsPicking : public PhysicsScene {
protected:
    void SetUp() override {
        ASSERT_TRUE(LayerMask::SetLayerName(8, "Touch"));
        ASSERT_TRUE(LayerMask::SetLayerName(9, "Boat"));
        ASSERT_TRUE(LayerMask::SetLayerName(10, "StartPoint"));
        touch = LayerMask::GetMask({"Touch"});
        boat = LayerMask::GetMask({"Boat"});
        startPoint = LayerMask::GetMask({"StartPoint"});

        GameObject* camObject = Make("Main Camera", "MainCamera", {0, 20, 0});
        camera = camObject->AddComponent<Render::Camera>();
        camera->SetOrthographicSize(8);
        camera->SetScreenSize({540, 960});

        sea = Make("Sea", "Ground", {0, 0, 0});
        sea->SetLayer(8);
        Box(sea, {10, 0, 16}, false);  // a flat touch surface at height 0

        marker = Make("StartPoint", "Untagged", {2, 0, -3});
        marker->SetLayer(10);
        Sphere(marker, 0.6f, true);
    }

    Ray RayAt(Vector3 world) const { return camera->ScreenPointToRay(Screen(world)); }
    Vector2 Screen(Vector3 world) const {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

    int touch = 0, boat = 0, startPoint = 0;
    Render::Camera* camera = nullptr;
    GameObject* sea = nullptr;
    GameObject* marker = nullptr;
};

TEST_F(PhysicsPicking, ARayThroughTheCameraPicksByLayerMaskAndReportsTheTopPoint) {
    RaycastHit hit;
    ASSERT_TRUE(Raycast(RayAt({2.2f, 0, -3.1f}), hit, 1000, startPoint));
    EXPECT_EQ(hit.collider, marker->GetComponent<Collider>());
    EXPECT_EQ(hit.transform, &marker->GetTransform());
    EXPECT_NEAR(hit.point.x, 2.2f, 1e-4f);
    EXPECT_NEAR(hit.point.z, -3.1f, 1e-4f);
    EXPECT_NEAR(hit.point.y, 0.6f, 1e-5f) << "the marker's top";
    EXPECT_NEAR(hit.distance, 20 - 0.3f - 0.6f, 1e-4f);
    EXPECT_EQ(hit.rigidbody, nullptr);

    ASSERT_TRUE(Raycast(RayAt({2.2f, 0, -3.1f}), hit, 1000, touch));
    EXPECT_EQ(hit.collider->Tag(), "Ground");
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-5f);
    EXPECT_NEAR(hit.point.x, 2.2f, 1e-4f);

    EXPECT_FALSE(Raycast(RayAt({2.2f, 0, -3.1f}), hit, 1000, boat)) << "nothing of the boat layer is there";
    EXPECT_FALSE(Raycast(RayAt({2.2f, 0, -3.1f}), hit, 1000, 0));
    ASSERT_TRUE(Raycast(RayAt({2.2f, 0, -3.1f}), hit, 1000, touch | startPoint));
    EXPECT_EQ(hit.collider->gameObject().Name(), "StartPoint") << "the higher top is nearer along a ray from above";
}

TEST_F(PhysicsPicking, ARayThatMissesReturnsFalseAndLeavesTheHitAlone) {
    RaycastHit hit;
    hit.distance = -1;
    EXPECT_FALSE(Raycast(RayAt({6, 0, 0}), hit, 1000, touch)) << "beyond the sea's edge at x=5";
    EXPECT_FALSE(Raycast(RayAt({0, 0, 0}), hit, 10, touch)) << "the sea is 19.7 units below the near plane";
    EXPECT_FALSE(Raycast(Ray({0, 5, 0}, {1, 0, 0}), hit, 1000, touch)) << "a ray along the sea meets no top face";
    EXPECT_FALSE(Raycast(Ray({0, -5, 0}, {0, -1, 0}), hit, 1000, touch)) << "the sea is behind this ray";
    EXPECT_EQ(hit.distance, -1);
    EXPECT_EQ(hit.collider, nullptr);
}

TEST_F(PhysicsPicking, OnlyActiveEnabledCollidersAreHitAndMovesBetweenStepsAreSeen) {
    RaycastHit hit;
    marker->SetActive(false);
    EXPECT_FALSE(Raycast(RayAt({2, 0, -3}), hit, 1000, startPoint));
    marker->SetActive(true);
    marker->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_FALSE(Raycast(RayAt({2, 0, -3}), hit, 1000, startPoint));
    marker->GetComponent<Collider>()->SetEnabled(true);
    EXPECT_TRUE(Raycast(RayAt({2, 0, -3}), hit, 1000, startPoint));

    // A level load places the marker by script; a touch in the same frame must find it there.
    marker->GetTransform().SetPosition({-3, 0, 4});
    EXPECT_FALSE(Raycast(RayAt({2, 0, -3}), hit, 1000, startPoint));
    ASSERT_TRUE(Raycast(RayAt({-3, 0, 4}), hit, 1000, startPoint));
    EXPECT_NEAR(hit.point.x, -3, 1e-4f);
}

TEST_F(PhysicsPicking, TheBoatIsPickedOnItsBodyWhereverPhysicsMovedIt) {
    GameObject* hull = Make("Hull", "Boat", {0, 0, 0});
    hull->SetLayer(9);
    Box(hull, {1, 0.5f, 2}, false);
    Rigidbody* body = Body(hull, true);
    body->MovePosition({-2, 0, 5});
    body->MoveRotation(Engine::Quaternion::Euler(0, 90, 0));  // now 2 long along x
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Raycast(RayAt({-2.9f, 0, 5}), hit, 1000, boat));
    EXPECT_EQ(hit.rigidbody, body);
    EXPECT_NEAR(hit.point.y, 0.25f, 1e-5f);
    EXPECT_FALSE(Raycast(RayAt({-2, 0, 5.9f}), hit, 1000, boat)) << "the turned hull is only 1 wide along z";
}

struct PointCase {
    Vector3 point;
    bool inside;
};

TEST_F(PhysicsOutlines, FollowTurnOffsetAndScale) {
    GameObject* rock = Make("Rock", "Obstacle", {1, 0, 1});
    rock->GetTransform().SetEulerAngles({0, 90, 0});
    rock->GetTransform().SetLocalScale({2, 1, 1});
    BoxCollider* box = Box(rock, {2, 1, 1}, false);
    box->SetCenter({0.5f, 0, 0});  // local +x: after the turn, world -z, scaled by 2
    // Footprint: 4 along world z (local x, scaled), 1 along world x, centred at (1, 0, 0).
    const PointCase cases[] = {
        {{1, 0, 0}, true},     {{1, 0, 1.9f}, true},   {{1, 0, -1.9f}, true}, {{1, 0, 2.1f}, false},
        {{1, 0, -2.1f}, false}, {{1.4f, 0, 0}, true},  {{1.6f, 0, 0}, false}, {{1, 0, 1}, true},
    };
    for (const PointCase& c : cases) {
        EXPECT_EQ(OverlapPoint(c.point) != nullptr, c.inside) << c.point.x << ", " << c.point.z;
    }

    GameObject* log = Make("Log", "Obstacle", {-5, 0, 0});
    auto* capsule = log->AddComponent<CapsuleCollider>();
    capsule->SetDirection(CapsuleCollider::Direction::Z);
    capsule->SetRadius(0.5f);
    capsule->SetHeight(3);
    const PointCase capsuleCases[] = {
        {{-5, 0, 1.4f}, true}, {{-5, 0, 1.6f}, false}, {{-4.6f, 0, 1.0f}, true}, {{-4.6f, 0, 1.4f}, false},
        {{-5.45f, 0, -0.9f}, true},
    };
    for (const PointCase& c : capsuleCases) {
        EXPECT_EQ(OverlapPoint(c.point) == capsule, c.inside) << c.point.x << ", " << c.point.z;
    }

    const auto nearRock = OverlapCircle({2, 0, 0}, 0.6f);
    ASSERT_EQ(nearRock.size(), 1u);
    EXPECT_EQ(nearRock[0], box);
    EXPECT_EQ(OverlapCircle({2, 0, 0}, 0.6f, LayerMask::Bit(3)).size(), 0u) << "the rock is on layer 0";
    EXPECT_EQ(OverlapCircle({-2, 0, 0}, 2.6f).size(), 2u);
}

TEST(LayerMask, NamesMasksAndRefusals) {
    Engine::LogCapture log;
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("Nowhere"), -1);
    EXPECT_TRUE(LayerMask::SetLayerName(12, "Coins"));
    EXPECT_TRUE(LayerMask::SetLayerName(12, "Coins")) << "naming a layer again the same way is fine";
    EXPECT_EQ(LayerMask::LayerToName(12), "Coins");
    EXPECT_EQ(LayerMask::GetMask({"Coins", "Default"}), (1 << 12) | 1);
    EXPECT_EQ(LayerMask::GetMask({"Coins", "Nowhere"}), 1 << 12);
    EXPECT_EQ(log.Count("LayerMask: no layer is named \"Nowhere\""), 1);

    EXPECT_FALSE(LayerMask::SetLayerName(2, "Touch2"));
    EXPECT_FALSE(LayerMask::SetLayerName(13, "Coins")) << "one name, one layer";
    EXPECT_FALSE(LayerMask::SetLayerName(32, "Far"));
    EXPECT_FALSE(LayerMask::SetLayerName(13, ""));
    EXPECT_EQ(LayerMask::LayerToName(2), "Ignore Raycast");
    EXPECT_EQ(LayerMask::LayerToName(-1), "");
    EXPECT_EQ(log.Entries().size(), 5u);

    const LayerMask mask = LayerMask::GetMask({"Coins"});
    EXPECT_TRUE(mask.Contains(12));
    EXPECT_FALSE(mask.Contains(11));
    EXPECT_FALSE(LayerMask(ALL_LAYERS).Contains(32)) << "out-of-range layers are never selected";
    EXPECT_FALSE(LayerMask(DEFAULT_RAYCAST_LAYERS).Contains(IGNORE_RAYCAST_LAYER));
    EXPECT_EQ(LayerMask::Bit(31), std::numeric_limits<int>::min());
}

TEST(PhysicsQueries, WithoutAPhysicsWorldFindNothing) {
    Engine::World world;
    RaycastHit hit;
    EXPECT_EQ(PhysicsWorld::Current(), nullptr);
    EXPECT_FALSE(Raycast(Ray({0, 10, 0}, {0, -1, 0}), hit, 100));
    EXPECT_EQ(OverlapPoint({0, 0, 0}), nullptr);
}

}  // namespace
}  // namespace Platform::Physics::Testing
