// The one live component of a kind: the last one taken, or the first one claimed with later
// duplicates going away; forgotten when it is destroyed, and absent in a new world.
#include <gtest/gtest.h>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/SingleInstance.h"
#include "Platform/Engine/World.h"

namespace Platform::Engine {
namespace {

// Two component types register themselves in Awake and withdraw in OnDestroy, each under one of
// the two policies. Controller uses Take, so a later component replaces the earlier one; Manager
// uses Claim, so the first stays and a later one loses its object. The instance is kept per type,
// and the tests follow it through Get as objects are created and destroyed.
struct Controller : Component {
    void Awake() override { SingleInstance<Controller>::Take(this); }
    void OnDestroy() override {
        // This has to be asked before Release, which gives the place up and would make the answer
        // false.
        wasInstanceWhenDestroyed = SingleInstance<Controller>::Is(this);
        SingleInstance<Controller>::Release(this);
    }
    bool wasInstanceWhenDestroyed = false;
};

struct Manager : Component {
    // The result is stored because Claim runs inside AddComponent, where the test cannot see it
    // directly.
    void Awake() override { claimed = SingleInstance<Manager>::Claim(this); }
    void OnDestroy() override { SingleInstance<Manager>::Release(this); }
    bool claimed = false;
};

TEST(SingleInstance, TheLastTakenIsTheInstanceUntilItIsDestroyed) {
    World world;
    EXPECT_EQ(SingleInstance<Controller>::Get(), nullptr);
    auto* first = GameObject::Create("A")->AddComponent<Controller>();
    auto* second = GameObject::Create("B")->AddComponent<Controller>();
    EXPECT_EQ(SingleInstance<Controller>::Get(), second);
    // first calls Release too, but second holds the place by now, so that call must change
    // nothing.
    GameObject::Destroy(&first->gameObject());
    EXPECT_FALSE(first->wasInstanceWhenDestroyed);
    EXPECT_EQ(SingleInstance<Controller>::Get(), second) << "an older one going away leaves the instance alone";
    GameObject::Destroy(&second->gameObject());
    EXPECT_TRUE(second->wasInstanceWhenDestroyed) << "it knows in its own OnDestroy that it was the instance";
    EXPECT_EQ(SingleInstance<Controller>::Get(), nullptr);
}

TEST(SingleInstance, TheFirstClaimedStaysAndALaterDuplicateDestroysItsOwnObject) {
    World world;
    auto* first = GameObject::Create("A")->AddComponent<Manager>();
    GameObject* duplicateObject = GameObject::Create("B");
    // Awake runs within this call, so the object is already destroyed when AddComponent returns.
    auto* duplicate = duplicateObject->AddComponent<Manager>();
    EXPECT_TRUE(first->claimed);
    EXPECT_FALSE(duplicate->claimed);
    EXPECT_FALSE(duplicateObject->IsAlive());
    EXPECT_EQ(SingleInstance<Manager>::Get(), first);
}

TEST(SingleInstance, ANewWorldStartsWithNone) {
    {
        World world;
        GameObject::Create("A")->AddComponent<Manager>();
        ASSERT_NE(SingleInstance<Manager>::Get(), nullptr);
    }
    World next;
    EXPECT_EQ(SingleInstance<Manager>::Get(), nullptr) << "no reset needed between worlds";
    auto* again = GameObject::Create("A")->AddComponent<Manager>();
    // A leftover from the first world would make this claim fail.
    EXPECT_TRUE(again->claimed);
}

}  // namespace
}  // namespace Platform::Engine
