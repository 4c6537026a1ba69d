/*
 * Owns the game objects, keeps their components in update order and steps both through a frame. A
 * new component wakes at once or when the outermost build scope closes; its OnEnable queues it for
 * Start, and the per-frame hooks run on components that are started and enabled. Destruction has
 * two stages: hooks run and component slots are nulled immediately, while memory is released by
 * Reclaim at the end of the frame. Hooks may call back into the world, so loops go by index and
 * flags are set before the hook they guard.
 */
#include "Platform/Engine/World.h"

#include <algorithm>

#include "Platform/Engine/Log.h"

namespace Platform::Engine {

namespace {
World* g_current = nullptr;
}

World::World() : scenes_(*this) {
    previous_ = g_current;
    g_current = this;
}

World::~World() {
    // Everything still alive is torn down with its hooks, children after parents.
    ++buildDepth_;  // no Awake for objects created by OnDestroy handlers at shutdown
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        if (go->IsAlive() && !go->destroyed_ && go->transform_->Parent() == nullptr) DestroyImmediateTree(go);
    }
    routines_.StopAll();
    invokes_.clear();
    components_.clear();
    objects_.clear();
    while (!services_.empty()) services_.pop_back();
    if (g_current == this) g_current = previous_;
}

World& World::Current() {
    if (!g_current) {
        // A static helper was used with no world: make one so nothing dereferences null.
        static World fallback;
        return fallback;
    }
    return *g_current;
}

World* World::CurrentOrNull() { return g_current; }

// --- Objects --------------------------------------------------------------------------------

GameObject* World::CreateObject(std::string name, GameObject* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* raw = go.get();
    raw->sceneId_ = scenes_.ActiveSceneId();
    objects_.push_back(std::move(go));
    ++objectsCreated_;
    if (parent) raw->transform_->SetParent(&parent->GetTransform(), false);
    return raw;
}

void World::Register(Component* c) {
    // The position in this list is the component's place in the update order. One registered on an
    // inactive object outside a build scope waits for a later ComponentActivated.
    components_.push_back(c);
    if (buildDepth_ > 0) {
        buildQueue_.push_back(c);
    } else if (c->gameObject().ActiveInHierarchy()) {
        ComponentActivated(*c);
    }
}

void World::BeginBuild() { ++buildDepth_; }

void World::EndBuild() {
    if (buildDepth_ == 0) return;
    if (--buildDepth_ > 0) return;
    // Awake/OnEnable may build further templates; those run in their own scopes.
    std::vector<Handle<Component>> queue;
    queue.reserve(buildQueue_.size());
    // Handles, because one component's Awake may destroy another that is still waiting. Emptying
    // the member queue before the hooks run lets a scope opened inside Awake collect its own
    // entries.
    for (Component* c : buildQueue_) queue.emplace_back(c);
    buildQueue_.clear();
    for (auto& h : queue) {
        Component* c = h.Get();
        // A component can be queued twice, by Register and again by ComponentActivated during the
        // build; awoken_ skips the second entry.
        if (c && !c->awoken_ && c->gameObject().ActiveInHierarchy()) ComponentActivated(*c);
    }
}

void World::ComponentActivated(Component& c) {
    if (c.destroyed_) return;
    if (!c.awoken_) {
        if (buildDepth_ > 0) {
            buildQueue_.push_back(&c);
            return;
        }
        c.awoken_ = true;
        Handle<Component> self(&c);
        c.Awake();
        if (!self) return;
    }
    if (c.enabled_ && c.gameObject().ActiveInHierarchy() && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        Handle<Component> self(&c);
        c.OnEnable();
        // Disabling and re-enabling before the first Start queues the component twice;
        // RunPendingStarts drops the repeat through started_.
        if (self && !c.started_) pendingStart_.push_back(&c);
    }
}

void World::ComponentDeactivated(Component& c, bool stopRoutines) {
    if (stopRoutines) routines_.StopOwnedBy(c.Control().get());
    // OnDisable is paired with an earlier OnEnable: a component that was never enabled gets no
    // call, and clearing the flag first stops a nested deactivation from repeating it.
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
}

void World::Destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    // Unlinks the top object from its surviving parent, whose child list would otherwise point at
    // freed memory after Reclaim. Objects lower in the tree need no unlinking, as they go
    // together.
    if (Transform* parent = object->transform_->Parent()) {
        auto& siblings = parent->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object->transform_), siblings.end());
        object->transform_->parent_ = nullptr;
    }
    DestroyImmediateTree(object);
}

void World::DestroyImmediateTree(GameObject* go) {
    if (go->destroyed_) return;
    // Set before the hooks, so a handler that destroys this object again returns at once.
    go->destroyed_ = true;
    // Hooks first, for the whole tree, while every object can still be reached.
    const bool wasActive = go->activeInHierarchy_;
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (c->destroyed_) continue;
        if (wasActive) ComponentDeactivated(*c, true);
    }
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (!c->destroyed_) DestroyComponentNow(c);
    }
    // Works on a copy, because a child's hooks can change the list, for instance by calling
    // Destroy on a sibling. That sibling is then skipped through its destroyed_ flag, and its
    // memory lasts until Reclaim.
    const auto children = go->transform_->children_;
    for (Transform* child : children) DestroyImmediateTree(&child->gameObject());
    go->MarkDestroyed();
    needsCompaction_ = true;
}

void World::Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("A Transform cannot be destroyed on its own; destroy its object instead");
        return;
    }
    if (component->gameObject().ActiveInHierarchy()) ComponentDeactivated(*component, true);
    DestroyComponentNow(component);
}

void World::DestroyComponentNow(Component* c) {
    c->destroyed_ = true;
    routines_.StopOwnedBy(c->Control().get());
    // OnDestroy is the counterpart of Awake: a component that never woke, such as one whose object
    // was never active, gets none.
    if (c->awoken_) c->OnDestroy();
    for (WorldSystem* s : systems_) s->OnComponentDestroyed(*c);
    c->MarkDestroyed();
    auto it = std::find(components_.begin(), components_.end(), c);
    // Nulled and not erased, because a loop over components_ may be running and erasing would
    // shift the next component under its index. Reclaim closes the gap.
    if (it != components_.end()) *it = nullptr;
    std::erase(pendingStart_, c);
    needsCompaction_ = true;
}

void World::Reclaim() {
    if (!needsCompaction_) return;
    needsCompaction_ = false;
    std::erase(components_, nullptr);
    for (auto& go : objects_) {
        if (!go->IsAlive()) continue;
        auto& cs = go->components_;
        std::erase_if(cs, [](const std::unique_ptr<Component>& c) { return !c->IsAlive(); });
    }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& go) { return !go->IsAlive(); });
}

GameObject* World::Find(std::string_view name, bool includeInactive) const {
    for (const auto& go : objects_) {
        if (!go->IsAlive() || go->name_ != name) continue;
        if (includeInactive || go->activeInHierarchy_) return go.get();
    }
    return nullptr;
}

std::size_t World::ObjectCount() const {
    return static_cast<std::size_t>(
        std::count_if(objects_.begin(), objects_.end(), [](const auto& go) { return go->IsAlive(); }));
}

std::size_t World::ComponentCount() const {
    return static_cast<std::size_t>(std::count_if(components_.begin(), components_.end(),
                                                  [](const Component* c) { return c && c->IsAlive(); }));
}

void World::DestroySceneObjects() {
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        // Survival is decided by the root alone: a flagged child under an unflagged root is
        // destroyed with it.
        if (!go->IsAlive() || go->destroyed_ || go->transform_->Parent() != nullptr) continue;
        if (!go->survivesSceneLoad_) DestroyImmediateTree(go);
    }
}

// --- Systems and application events ----------------------------------------------------------

void World::AddSystem(WorldSystem* system) {
    // Registering twice would step the system twice per frame. The list holds bare pointers, so a
    // system has to be removed before its owner deletes it.
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void World::RemoveSystem(WorldSystem* system) { std::erase(systems_, system); }

void World::PostFocus(bool hasFocus) { appEvents_.push_back({AppEvent::Kind::Focus, hasFocus}); }
void World::PostPause(bool paused) { appEvents_.push_back({AppEvent::Kind::Pause, paused}); }
void World::PostQuit() { appEvents_.push_back({AppEvent::Kind::Quit, true}); }

void World::DeliverApplicationEvents() {
    while (!appEvents_.empty()) {
        const AppEvent e = appEvents_.front();
        appEvents_.pop_front();
        // Fixed for each event, so components a handler creates miss the current event but can get
        // the next. Being awake on an active object is enough here: a disabled component still
        // receives it.
        const std::size_t count = components_.size();
        for (std::size_t i = 0; i < count && i < components_.size(); ++i) {
            Component* c = components_[i];
            if (!c || !c->awoken_ || !c->gameObject().ActiveInHierarchy()) continue;
            switch (e.kind) {
                case AppEvent::Kind::Focus: c->OnApplicationFocus(e.value); break;
                case AppEvent::Kind::Pause: c->OnApplicationPause(e.value); break;
                case AppEvent::Kind::Quit: c->OnApplicationQuit(); break;
            }
        }
        if (e.kind == AppEvent::Kind::Quit) quitRequested_ = true;
    }
}

// --- Delayed calls ---------------------------------------------------------------------------

void World::ScheduleInvoke(Component& owner, const std::string& name, float seconds, std::function<void()> fn) {
    // Due times use scaled time, so a time scale of 0 holds delayed calls back. At time 10 a delay
    // of -1 is treated as 0 and falls due at 10; the order number breaks ties.
    invokes_.push_back({Handle<Component>(&owner), name, time_ + std::max(0.0f, seconds), invokeOrder_++, std::move(fn)});
}

void World::CancelInvoke(const Component& owner, const std::string* name) {
    std::erase_if(invokes_, [&](const InvokeEntry& e) {
        return e.owner.Raw() == &owner && (!name || e.name == *name);
    });
}

bool World::IsInvoking(const Component& owner, const std::string& name) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& e) {
        return e.owner.Get() == &owner && e.name == name;
    });
}

void World::RunInvokes() {
    const std::uint64_t orderLimit = invokeOrder_;  // calls scheduled now wait for a later frame
    std::erase_if(invokes_, [](const InvokeEntry& e) { return !e.owner; });
    // Picks the earliest due call afresh each round, since a callback may add or cancel entries.
    // With the clock at 1.0, calls (due 1.0, order 5), (1.0, 3) and (0.5, 7) run in the order 7,
    // 3, 5.
    for (;;) {
        auto best = invokes_.end();
        for (auto it = invokes_.begin(); it != invokes_.end(); ++it) {
            if (it->due > time_ || it->order >= orderLimit || !it->owner) continue;
            if (best == invokes_.end() || it->due < best->due || (it->due == best->due && it->order < best->order)) best = it;
        }
        if (best == invokes_.end()) break;
        InvokeEntry entry = std::move(*best);
        invokes_.erase(best);
        if (entry.owner && entry.fn) entry.fn();
    }
}

// --- Frame -----------------------------------------------------------------------------------

void World::RunPendingStarts() {
    while (!pendingStart_.empty()) {
        // Start may enable more components, which land in the emptied list and are handled by the
        // next round. One skipped for being disabled is dropped here and queued again by its next
        // OnEnable.
        std::vector<Component*> batch;
        batch.swap(pendingStart_);
        for (Component* c : batch) {
            if (!c || c->destroyed_ || c->started_ || !c->IsActiveAndEnabled()) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

void World::ForEachActiveComponent(void (Component::*hook)()) {
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count && i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->enabledCalled_ && !c->destroyed_) (c->*hook)();
    }
}

void World::Frame(float deltaSeconds) {
    inFrame_ = true;
    ++frame_;
    unscaledDeltaTime_ = std::max(0.0f, deltaSeconds);
    // The cap applies before the time scale: a 1 s stall at scale 2 gives about 0.333 * 2 = 0.667
    // s of game time.
    deltaTime_ = std::min(unscaledDeltaTime_, maximumDeltaTime_) * timeScale_;
    unscaledTime_ += unscaledDeltaTime_;
    time_ += deltaTime_;
    routines_.SetClock(time_, unscaledTime_, frame_);

    // 1. Application events and input.
    DeliverApplicationEvents();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnFrameStart();

    // 2. Update.
    RunPendingStarts();
    ForEachActiveComponent(&Component::Update);

    // 3. Fixed steps.
    fixedAccumulator_ += deltaTime_;
    const double step = Time_kFixed();
    // The remainder carries over: 0.05 s gives two steps and leaves about 0.01 for the next frame.
    // The small tolerance still allows a step when rounding leaves the sum just short, and a
    // slightly negative rest is reset to zero after the loop.
    while (fixedAccumulator_ + 1e-7 >= step) {
        fixedAccumulator_ -= step;
        // While set, DeltaTime() reports the fixed step instead of the frame's delta.
        inFixedStep_ = true;
        RunPendingStarts();
        ForEachActiveComponent(&Component::FixedUpdate);
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnFixedStep(static_cast<float>(step));
        inFixedStep_ = false;
    }
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

    // 4. Delayed calls, routines, tweens.
    RunInvokes();
    routines_.Step(false);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnLateTimers(deltaTime_, unscaledDeltaTime_);

    // 5. LateUpdate.
    RunPendingStarts();
    ForEachActiveComponent(&Component::LateUpdate);

    // 6. Render and end of frame.
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnRender();
    routines_.Step(true);

    // 7. A requested scene load, then the reclaim: the objects the load destroyed are freed
    //    in the same frame.
    inFrame_ = false;
    scenes_.ApplyPending();
    Reclaim();
}

// --- Time ------------------------------------------------------------------------------------

}  // namespace Platform::Engine
