/*
 * Owns an object's components and carries its active state down the hierarchy. An object is active
 * only when its own flag and all its ancestors' flags are set; SetActive changes the flag, and
 * RefreshActiveInHierarchy recomputes the result and tells the world about each affected
 * component. Creation, lookup and destruction are passed to the world.
 */
#include "Platform/Engine/GameObject.h"

#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"

namespace Platform::Engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->gameObject_ = this;
    // The transform does not go through Attach and is never registered with the world, so its
    // lifecycle flags are set by hand.
    t->awoken_ = true;
    t->started_ = true;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) { return World::Current().CreateObject(std::move(name)); }

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    return World::Current().CreateObject(std::move(name), parent);
}

GameObject* GameObject::Find(std::string_view name) { return World::Current().Find(name, false); }

GameObject* GameObject::FindIncludingInactive(std::string_view name) { return World::Current().Find(name, true); }

void GameObject::Destroy(GameObject* object) {
    if (object) object->world_->Destroy(object);
}

void GameObject::Destroy(Component* component) {
    if (component) component->gameObject().world_->Destroy(component);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    GameObject* root = &object->transform_->Root()->gameObject();
    if (root != object) Log::Warning("DontDestroyOnLoad only works for root objects; keeping the root of \"" + object->name_ + "\"");
    // Marking a child marks the root above it instead.
    root->survivesSceneLoad_ = true;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // Set before Register, so the world can already reach the object through the component.
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    world_->Register(raw);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    const Transform* parent = transform_->Parent();
    // A root has no parent to hold it back, so it counts as having an active one.
    RefreshActiveInHierarchy(parent ? parent->gameObject().activeInHierarchy_ : true);
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // An unchanged result ends the descent: under a parent being switched on, a child with its own
    // flag off stays inactive and its subtree is not visited.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Calls into the world may destroy this object, so the handle is tested before members are
    // used again.
    Handle<GameObject> self(this);
    // Components of this object, then the children: parents are told first either way.
    for (std::size_t i = 0; i < components_.size() && self; ++i) {
        // Indexing still works if a callback attaches a component and components_ reallocates.
        Component* c = components_[i].get();
        if (c->destroyed_ || c == transform_) continue;
        if (now)
            world_->ComponentActivated(*c);
        else
            world_->ComponentDeactivated(*c, true);
    }
    if (!self) return;
    // A copy, since callbacks may change the list of children.
    const auto children = transform_->Children();
    for (Transform* child : children) {
        if (self && child->IsAlive()) child->gameObject().RefreshActiveInHierarchy(activeInHierarchy_);
    }
}

void GameObject::VisitTree(bool includeInactive, const std::function<bool(const GameObject&)>& fn) const {
    if (!includeInactive && !activeInHierarchy_) return;
    if (!IsAlive()) return;
    // False skips this object's descendants only; its siblings are still visited.
    if (!fn(*this)) return;
    for (Transform* child : transform_->Children()) {
        child->gameObject().VisitTree(includeInactive, fn);
    }
}

const GameObject* GameObject::ParentObject() const {
    const Transform* p = transform_->Parent();
    return p ? &p->gameObject() : nullptr;
}

}  // namespace Platform::Engine
