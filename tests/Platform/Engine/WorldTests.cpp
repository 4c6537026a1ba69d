// The engine's object model and frame order, exercised the way the game uses them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Engine/Log.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/World.h"

namespace Platform::Engine {
namespace {

// The tests build objects in a World, move it on with Frame and check which callbacks ran and in
// what order. Recorder reports each callback through Note into the list this pointer names, which
// the fixture sets for the length of one test. GameObject's static functions take no world, so a
// World has to exist before they are called; EngineTest holds one as a member and the plain tests
// make their own. Small local components cover what Recorder does not, such as fixed steps,
// delayed calls and focus events.
std::vector<std::string>* g_events = nullptr;

void Note(const std::string& e) {
    // TearDown clears the pointer before the fixture's world is destroyed, so callbacks from that
    // point on are dropped.
    if (g_events) g_events->push_back(e);
}

class Recorder : public Component {
public:
    // AddComponent runs Awake and OnEnable before a test can change this, so those two events
    // still carry "r".
    std::string id = "r";
    void Awake() override { Note(id + ".Awake"); }
    void OnEnable() override { Note(id + ".OnEnable"); }
    void Start() override { Note(id + ".Start"); }
    void Update() override { Note(id + ".Update"); }
    void FixedUpdate() override { Note(id + ".FixedUpdate"); }
    void LateUpdate() override { Note(id + ".LateUpdate"); }
    void OnDisable() override { Note(id + ".OnDisable"); }
    void OnDestroy() override { Note(id + ".OnDestroy"); }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }
    std::vector<std::string> events;
    World world;
};

TEST_F(EngineTest, LifecycleRunsInOrderAndDestroyEmptiesHandles) {
    GameObject* go = GameObject::Create("Thing");
    auto* r = go->AddComponent<Recorder>();
    Handle<Recorder> handle(r);
    Handle<GameObject> goHandle(go);
    // On an active object both callbacks run inside AddComponent, while Start waits for the first
    // frame.
    EXPECT_EQ(events, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));

    // A frame of 0.02 s is exactly one fixed step, so FixedUpdate appears once.
    world.Frame(0.02f);
    EXPECT_EQ(events, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.FixedUpdate",
                                                "r.LateUpdate"}));
    events.clear();

    // Switching off and on repeats neither Awake nor Start.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"r.OnDisable", "r.OnEnable"}));
    events.clear();

    GameObject::Destroy(go);
    EXPECT_EQ(events, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}));
    // The handles are empty as soon as Destroy returns, but the object count is checked only after
    // another frame.
    EXPECT_FALSE(handle);
    EXPECT_FALSE(goHandle);
    EXPECT_EQ(GameObject::Find("Thing"), nullptr);
    world.Frame(0.02f);
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(EngineTest, TemplatesRunAwakeAfterTheFactorySetReferences) {
    struct Linked : Component {
        Handle<GameObject> target;
        bool sawTarget = false;
        // Awake records whether target was set by then, which is the order under test.
        void Awake() override { sawTarget = static_cast<bool>(target); }
    };
    ObjectTemplates::Register("Linked", [] {
        GameObject* root = GameObject::Create("Root");
        GameObject* child = GameObject::Create("Child", root);
        // Outside a template this call would run Awake at once, before the next line sets target;
        // within the factory Awake is held back until the references are in place.
        auto* l = root->AddComponent<Linked>();
        l->target = child;
        return root;
    });
    GameObject* made = ObjectTemplates::Instantiate("Linked", {1, 0, 2}, Quaternion::Identity());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->GetComponent<Linked>()->sawTarget);
    EXPECT_EQ(made->GetTransform().Position(), (Vector3{1, 0, 2}));
    // The child was created without an offset, so it lands at the root's new position.
    EXPECT_EQ(made->GetTransform().Find("Child")->Position(), (Vector3{1, 0, 2}));

    LogCapture log;
    EXPECT_EQ(ObjectTemplates::Instantiate("Missing"), nullptr);
    EXPECT_TRUE(log.Contains("Object template 'Missing' is not registered"));
}

TEST_F(EngineTest, DeactivatingAParentDisablesChildrenAndInactiveObjectsAreNotFound) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Kid", parent);
    child->AddComponent<Recorder>()->id = "kid";
    // This drops the Awake and OnEnable events noted under the default id.
    events.clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    // The child's own flag is untouched; its state in the hierarchy comes from the parent.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"kid.OnDisable"}));
    EXPECT_EQ(GameObject::Find("Kid"), nullptr);
    EXPECT_EQ(GameObject::FindIncludingInactive("Kid"), child);
    world.Frame(0.02f);
    EXPECT_EQ(events.size(), 1u) << "an inactive component gets no Update";
}

TEST_F(EngineTest, DestroyDuringUpdateIsSafeForLaterComponents) {
    struct Killer : Component {
        Handle<GameObject> victim;
        void Update() override { GameObject::Destroy(victim.Get()); }
    };
    // A is created before B, so its Update comes first and can destroy B within the same pass.
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    a->AddComponent<Killer>()->victim = b;
    b->AddComponent<Recorder>()->id = "b";
    events.clear();
    world.Frame(0.01f);
    // B was destroyed before its turn: it never updates.
    EXPECT_EQ(events, (std::vector<std::string>{"b.Start", "b.OnDisable", "b.OnDestroy"}));
}

TEST_F(EngineTest, FixedStepsFollowScaledTime) {
    struct Counter : Component {
        int fixed = 0;
        void FixedUpdate() override {
            ++fixed;
            // Within FixedUpdate the delta is the fixed step, not the 1/60 s of the frame around
            // it.
            EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.02f);
        }
    };
    auto* c = GameObject::Create("C")->AddComponent<Counter>();
    for (int i = 0; i < 60; ++i) world.Frame(1.0f / 60.0f);
    EXPECT_EQ(c->fixed, 50);  // one second of 0.02 s steps
    // At half speed another 60 frames add 0.5 s of game time, so 25 steps on top of 50; scaled
    // time ends at 1.5 s and unscaled time at 2.0 s.
    world.SetTimeScale(0.5f);
    for (int i = 0; i < 60; ++i) world.Frame(1.0f / 60.0f);
    EXPECT_EQ(c->fixed, 75);
    EXPECT_NEAR(Time::TimeSeconds(), 1.5, 1e-4);
    EXPECT_NEAR(Time::UnscaledTime(), 2.0, 1e-4);
}

TEST_F(EngineTest, DelayedCallsByNameRunOnceAndCanBeCancelled) {
    struct Caller : Component {
        int fired = 0;
        // Invoke finds its target by this registered name, so the registration has to come before
        // the first Invoke.
        void Awake() override { RegisterInvokable("Fire", [this] { ++fired; }); }
    };
    auto* c = GameObject::Create("C")->AddComponent<Caller>();
    c->Invoke("Fire", 0.5f);
    EXPECT_TRUE(c->IsInvoking("Fire"));
    // 29 frames give about 0.483 s, still short of 0.5 s. The two frames after the check go past
    // it, and the count of 1 also shows that the call is not repeated.
    for (int i = 0; i < 29; ++i) world.Frame(1.0f / 60.0f);
    EXPECT_EQ(c->fired, 0);
    world.Frame(1.0f / 60.0f);
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(c->fired, 1);
    EXPECT_FALSE(c->IsInvoking("Fire"));

    c->Invoke("Fire", 0.1f);
    c->CancelInvoke("Fire");
    // 20 frames are about 0.33 s, well beyond the 0.1 s delay, so a call that had survived the
    // cancel would have fired.
    for (int i = 0; i < 20; ++i) world.Frame(1.0f / 60.0f);
    EXPECT_EQ(c->fired, 1);

    LogCapture log;
    c->Invoke("Nope", 0.1f);
    // The name is looked up when Invoke is called, so the message is there without a frame.
    EXPECT_TRUE(log.ContainsFragment("Nope couldn't be called"));

    // A call whose owner is destroyed never runs.
    c->Invoke("Fire", 0.1f);
    GameObject::Destroy(&c->gameObject());
    for (int i = 0; i < 20; ++i) world.Frame(1.0f / 60.0f);
    // The owner is gone, so the queue is checked here instead of its counter.
    EXPECT_EQ(world.PendingInvokes(), 0u);
}

TEST_F(EngineTest, ScenesDestroyEverythingButSurvivors) {
    // Register only stores the builder; the objects appear when the scene is loaded.
    world.Scenes().Register("A", [] {
        GameObject::Create("SceneObject");
        GameObject* keep = GameObject::Create("Keeper");
        GameObject::DontDestroyOnLoad(keep);
    });
    world.Scenes().Register("B", [] { GameObject::Create("Other"); });
    world.Scenes().LoadSceneNow("A");
    // The handle shows whether this very object was destroyed, which a search by name alone would
    // not.
    Handle<GameObject> sceneObject(GameObject::Find("SceneObject"));
    world.Scenes().LoadScene("B");  // outside a frame: at once
    EXPECT_FALSE(sceneObject);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);
    EXPECT_NE(GameObject::Find("Other"), nullptr);
    EXPECT_EQ(world.Scenes().ActiveSceneName(), "B");
}

TEST_F(EngineTest, ApplicationEventsArriveAtTheStartOfTheNextFrame) {
    struct Focus : Component {
        std::vector<bool> seen;
        void OnApplicationFocus(bool f) override { seen.push_back(f); }
    };
    auto* f = GameObject::Create("F")->AddComponent<Focus>();
    world.PostFocus(false);
    // PostFocus only queues the event, so nothing arrives before Frame.
    EXPECT_TRUE(f->seen.empty());
    world.Frame(0.01f);
    EXPECT_EQ(f->seen, std::vector<bool>{false});
}

TEST(GameObjectTest, ComponentLookupInChildrenFindsTheFirstInTreeOrder) {
    World world;
    struct Marker : Component {};
    GameObject* root = GameObject::Create("Root");
    GameObject* first = GameObject::Create("First", root);
    GameObject::Create("Empty", root);
    GameObject* deep = GameObject::Create("Deep", first);
    Marker* inDeep = deep->AddComponent<Marker>();
    // The search goes down through First to Deep, two levels below the root, and passes over
    // Empty.
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), inDeep) << "a later sibling without one must not hide it";
    deep->SetActive(false);
    // Inactive objects are skipped unless the caller passes true.
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true), inDeep);
    // The search upwards begins at the object itself, so Deep finds its own Transform although it
    // is inactive.
    EXPECT_EQ(deep->GetComponentInParent<Transform>(), &deep->GetTransform());
}

TEST(TransformTest, ParentingKeepsWorldPoseAndEulerRoundTrips) {
    World world;
    GameObject* parent = GameObject::Create("P");
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetEulerAngles({0, 90, 0});
    GameObject* child = GameObject::Create("C");
    child->GetTransform().SetPosition({10, 0, 5});
    // With true the child stays where it is in the world and its local position is worked out
    // anew.
    child->GetTransform().SetParent(&parent->GetTransform(), true);
    const Vector3 p = child->GetTransform().Position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    const Vector3 local = child->GetTransform().LocalPosition();
    // The child is 5 along +z from the parent; undoing the parent's yaw of 90 turns that into -5
    // along x.
    EXPECT_NEAR(local.x, -5, 1e-4) << "yaw 90 turns +z into +x";

    struct Case { Vector3 euler; };
    for (Vector3 e : {Vector3{0, 45, 0}, Vector3{30, 0, 0}, Vector3{10, 200, 350}, Vector3{0, 0, 90}}) {
        const Vector3 back = Quaternion::Euler(e).EulerAngles();
        // Several sets of angles can describe one rotation, so the rotations are compared and not
        // the numbers.
        EXPECT_LT(Quaternion::Angle(Quaternion::Euler(e), Quaternion::Euler(back)), 0.01f) << e.x << "," << e.y << "," << e.z;
    }

    GameObject* looker = GameObject::Create("L");
    // From the origin this looks along +x, which is a yaw of 90.
    looker->GetTransform().LookAt({1, 0, 0});
    const Vector3 f = looker->GetTransform().Forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
    EXPECT_NEAR(looker->GetTransform().EulerAngles().y, 90, 1e-3);
}

}  // namespace
}  // namespace Platform::Engine
