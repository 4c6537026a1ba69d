// Object pools: objects built once and reused, as the level loader relies on.
#include <gtest/gtest.h>

#include "Platform/Engine/Log.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Platform/Engine/World.h"
#include "Platform/TemplateCore/PoolManager.h"

namespace Platform::TemplateCore {
namespace {

using Engine::GameObject;
using Engine::Vector3;

// Counts how often its object is enabled, so a test can tell a reused object from a new one.
struct Counted : Engine::Component {
    int enables = 0;
    void OnEnable() override { ++enables; }
};

// Registers the template under the name that the pools below give as their second field. The
// template makes a new object on every call.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::ObjectTemplates::Register("PoolThing", [] {
            GameObject* go = GameObject::Create("PoolThing");
            go->AddComponent<Counted>();
            return go;
        });
    }
    Engine::World world;
};

TEST_F(PoolTest, BuildsUpFrontReusesReturnedObjectsAndGrowsOnDemand) {
    Pool* pool = PoolManager::AddPool({"Things", "PoolThing", 3, true, nullptr});
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->Size(), 3u);
    EXPECT_EQ(pool->ActiveCount(), 0u);
    // Taken once the pool is filled, so any later rise in the count means an object was built on
    // demand.
    const auto built = world.ObjectsCreated();

    GameObject* a = pool->GetPooledObject(PooledObjectSettings{}.SetPosition({1, 0, 2}).SetEulerRotation({0, 90, 0}).SetScale({2, 2, 2}));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_EQ(a->GetTransform().Position(), (Vector3{1, 0, 2}));
    EXPECT_NEAR(a->GetTransform().EulerAngles().y, 90, 1e-3);
    EXPECT_EQ(a->GetTransform().LocalScale(), (Vector3{2, 2, 2}));

    pool->GetPooledObject();
    pool->GetPooledObject();
    EXPECT_EQ(world.ObjectsCreated(), built) << "three objects come from the warm pool";
    // All three are out, so the pool has to build one, which the true in its settings allows.
    pool->GetPooledObject();
    EXPECT_EQ(pool->Size(), 4u) << "the fourth grows the pool";

    pool->ReturnToPoolEverything();
    EXPECT_EQ(pool->ActiveCount(), 0u);
    const auto afterGrowth = world.ObjectsCreated();
    // Four takes use up the whole pool of four, so the first object is among them in whatever
    // order they are handed out.
    for (int i = 0; i < 4; ++i) pool->GetPooledObject();
    EXPECT_EQ(world.ObjectsCreated(), afterGrowth) << "a reload of the same size builds nothing";
    EXPECT_EQ(a->GetComponent<Counted>()->enables, 3) << "built, taken, then taken again: the same object";
}

TEST_F(PoolTest, AFixedPoolRunsOutAndTheRegistryFindsPoolsByName) {
    Pool* pool = PoolManager::AddPool({"Fixed", "PoolThing", 1, false, nullptr});
    EXPECT_NE(pool->GetPooledObject(), nullptr);
    // A pool that may not grow gives null when it is empty, so its callers have to check for that.
    EXPECT_EQ(pool->GetPooledObject(), nullptr);
    EXPECT_EQ(PoolManager::GetPoolByName("Fixed"), pool);
    Engine::LogCapture log;
    // The caller gets the existing pool back, and the size of 5 and the permission to grow have no
    // effect on it.
    EXPECT_EQ(PoolManager::AddPool({"Fixed", "PoolThing", 5, true, nullptr}), pool) << "a second pool of a name is refused";
    EXPECT_EQ(PoolManager::GetPoolByName("Nope"), nullptr);
    EXPECT_TRUE(log.Contains("[Pool Manager] Pool with name \"Nope\" does not exist."));
}

TEST_F(PoolTest, ReturningKeepsParentsAndDestroyedObjectsLeaveThePool) {
    GameObject* container = GameObject::Create("Container");
    Pool* pool = PoolManager::AddPool({"Kept", "PoolThing", 2, true, &container->GetTransform()});
    GameObject* a = pool->GetPooledObject();
    EXPECT_EQ(a->GetTransform().Parent(), &container->GetTransform());
    GameObject::Destroy(a);
    // The destroyed object is dropped at once, taking the size from 2 to 1. If it stayed listed,
    // the pool could hand out a pointer to a dead object.
    EXPECT_EQ(pool->Size(), 1u);
    pool->ReturnToPoolEverything();
    EXPECT_NE(pool->GetPooledObject(), nullptr);
}

}  // namespace
}  // namespace Platform::TemplateCore
