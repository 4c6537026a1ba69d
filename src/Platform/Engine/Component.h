// Components: behaviour attached to a GameObject, called by the world in a fixed frame order.
//
// Lifecycle (all on the main thread):
//   Awake      once, when the object is first active (after a template or scene finished building,
//              so references set by the builder are already in place)
//   OnEnable   whenever it becomes active and enabled;  OnDisable when it stops being so
//   Start      once, before its first Update
//   Update / FixedUpdate (every 0.02 s of scaled time) / LateUpdate
//   OnTriggerEnter / OnTriggerExit with the other collider (after the physics step)
//   OnApplicationFocus / OnApplicationPause / OnApplicationQuit
//   OnDestroy  when it or its object is destroyed
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Platform/Engine/Object.h"
#include "Platform/Engine/Routine.h"

namespace Platform::Physics {
class Collider;
}

namespace Platform::Engine {

class GameObject;
class Transform;
class World;

class Component : public Object {
public:
    Component();
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    World& world() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Delayed calls by name, on scaled time. A named operation is registered once with
    // RegisterInvokable; Invoke(name, seconds, fn) binds the call on the spot instead.
    void Invoke(const std::string& name, float seconds);
    void Invoke(const std::string& name, float seconds, std::function<void()> fn);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    // Timed routines owned by this component.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle& handle);
    void StopAllCoroutines();

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Physics::Collider& /*other*/) {}
    virtual void OnTriggerExit(Physics::Collider& /*other*/) {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Type name for logs ("Kestrel::CoveRun::LevelController").
    virtual std::string TypeName() const;

protected:
    void RegisterInvokable(const std::string& name, std::function<void()> fn);

private:
    friend class GameObject;
    friend class World;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool destroyed_ = false;
};

}  // namespace Platform::Engine

#include "Platform/Engine/GameObject.h"  // GameObject and the template bodies above
