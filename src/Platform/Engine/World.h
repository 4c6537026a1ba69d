// The world: every object of the running game, its clock and the frame loop.
//
// Frame order (Frame):
//   1. queued application events (focus, pause, quit) and input  -> systems' OnFrameStart
//   2. Start for new components, then Update
//   3. fixed steps of 0.02 s of scaled time: FixedUpdate, physics step, trigger dispatch
//   4. delayed calls, then routines (scaled and unscaled), then tweens (systems' OnLateTimers)
//   5. LateUpdate
//   6. render (systems' OnRender), then end-of-frame routines
//   7. a requested scene load is applied, then destroyed objects are reclaimed
// Objects destroyed while a phase iterates are skipped at once and freed at step 7.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/RoutineScheduler.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/WorldSystem.h"

namespace Platform::Engine {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that static helpers (Time, GameObject::Create, ...) act on: the most recently
    // constructed one that is still alive.
    static World& Current();
    static World* CurrentOrNull();

    // Runs one frame of `deltaSeconds` real time (scaled by the time scale for game time).
    void Frame(float deltaSeconds);
    bool InFrame() const { return inFrame_; }

    // Clock.
    float DeltaTime() const { return inFixedStep_ ? Time_kFixed() * 1.0f : deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    double TimeSeconds() const { return time_; }
    double UnscaledTime() const { return unscaledTime_; }
    float TimeSinceLevelLoad() const { return static_cast<float>(time_ - levelLoadTime_); }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    long long FrameCount() const { return frame_; }
    // At most this much scaled time is simulated in one frame (avoids a spiral after a stall).
    void SetMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }

    // Application events, queued from any source and delivered at the start of the next frame.
    void PostFocus(bool hasFocus);
    void PostPause(bool paused);
    void PostQuit();
    bool QuitRequested() const { return quitRequested_; }
    // Delivers queued events now (used at shutdown, when no further frame will run).
    void DeliverApplicationEvents();

    // Systems.
    void AddSystem(WorldSystem* system);
    void RemoveSystem(WorldSystem* system);

    SceneManager& Scenes() { return scenes_; }
    RoutineScheduler& Routines() { return routines_; }

    // Objects.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    GameObject* Find(std::string_view name, bool includeInactive) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& go : objects_) {
            if (!go->IsAlive() || (!includeInactive && !go->ActiveInHierarchy())) continue;
            if (T* c = go->GetComponent<T>()) return c;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& go : objects_) {
            if (!go->IsAlive() || (!includeInactive && !go->ActiveInHierarchy())) continue;
            for (T* c : go->GetComponents<T>()) out.push_back(c);
        }
        return out;
    }
    std::size_t ObjectCount() const;
    std::size_t ComponentCount() const;
    // Total objects ever created (pools use it to show that a reload created nothing new).
    std::uint64_t ObjectsCreated() const { return objectsCreated_; }

    // While a build scope is open, Awake/OnEnable of new objects wait until the outermost
    // scope closes, then run in creation order.
    void BeginBuild();
    void EndBuild();

    // Delayed calls by name (used through Component::Invoke).
    void ScheduleInvoke(Component& owner, const std::string& name, float seconds, std::function<void()> fn);
    void CancelInvoke(const Component& owner, const std::string* name);
    bool IsInvoking(const Component& owner, const std::string& name) const;
    std::size_t PendingInvokes() const { return invokes_.size(); }

    // Per-world services (pools, tweens, physics, ...): created on first use, destroyed with the
    // world after its objects, in reverse order of creation. T is built from World& if it can be.
    template <class T>
    T& Service() {
        for (auto& s : services_) {
            if (s.type == &typeid(T)) return *static_cast<T*>(s.ptr.get());
        }
        T* created;
        if constexpr (std::is_constructible_v<T, World&>) {
            created = new T(*this);
        } else {
            created = new T();
        }
        services_.push_back({&typeid(T), std::unique_ptr<void, void (*)(void*)>(created, [](void* p) { delete static_cast<T*>(p); })});
        return *created;
    }
    template <class T>
    T* FindService() const {
        for (const auto& s : services_) {
            if (s.type == &typeid(T)) return static_cast<T*>(s.ptr.get());
        }
        return nullptr;
    }

    // Marks the start of a level for TimeSinceLevelLoad.
    void ResetLevelLoadTime() { levelLoadTime_ = time_; }

private:
    friend class GameObject;
    friend class Component;
    friend class SceneManager;

    static float Time_kFixed() { return 0.02f; }

    struct InvokeEntry {
        Handle<Component> owner;
        std::string name;
        double due;
        std::uint64_t order;
        std::function<void()> fn;
    };

    void Register(GameObject* go);
    void Register(Component* c);
    void AwakeAndEnable(Component& c);
    void RunPendingStarts();
    void ForEachActiveComponent(void (Component::*hook)());
    void RunInvokes();
    void Reclaim();
    void DestroyImmediateTree(GameObject* go);
    void DestroyComponentNow(Component* c);
    void ComponentActivated(Component& c);
    void ComponentDeactivated(Component& c, bool stopRoutines);
    void DestroySceneObjects();

    struct ServiceEntry {
        const std::type_info* type;
        std::unique_ptr<void, void (*)(void*)> ptr;
    };
    std::vector<ServiceEntry> services_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // update order; null slots compacted in Reclaim
    std::vector<Component*> pendingStart_;
    std::vector<Component*> buildQueue_;
    int buildDepth_ = 0;
    bool needsCompaction_ = false;
    std::vector<WorldSystem*> systems_;
    std::vector<InvokeEntry> invokes_;
    std::uint64_t invokeOrder_ = 0;
    RoutineScheduler routines_;
    SceneManager scenes_;

    struct AppEvent {
        enum class Kind { Focus, Pause, Quit } kind;
        bool value;
    };
    std::deque<AppEvent> appEvents_;
    bool quitRequested_ = false;

    float deltaTime_ = 0, unscaledDeltaTime_ = 0;
    double time_ = 0, unscaledTime_ = 0, levelLoadTime_ = 0;
    double fixedAccumulator_ = 0;
    float timeScale_ = 1;
    float maximumDeltaTime_ = 0.3333333f;
    long long frame_ = 0;
    bool inFrame_ = false;
    bool inFixedStep_ = false;
    std::uint64_t objectsCreated_ = 0;
    World* previous_ = nullptr;
};

}  // namespace Platform::Engine
