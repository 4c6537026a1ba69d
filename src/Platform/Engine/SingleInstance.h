// The one live component of a kind that the rest of the game reaches through a static accessor
// (`AdsManager::instance()`, `LevelController::Instance()`, ...). The accessor reads a handle,
// so it is null once that component is destroyed, and a new world starts with none; tests need
// no reset of their own.
//
// Two ways to become the instance:
//   Take(this)   the component created last is the instance (pages, stores, controllers);
//   Claim(this)  the first one stays: a later duplicate destroys its own object and Claim
//                returns false (the managers that survive scene loads; the caller also marks
//                the object to survive them).
// Release(this) in OnDestroy forgets the instance only when it is this component; Is(this)
// tells whether it is (a handle reads as empty already while its target is being destroyed).
#pragma once

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Object.h"

namespace Platform::Engine {

template <class T>
class SingleInstance {
public:
    static T* Get() { return instance_.Get(); }

    static void Take(T* self) { instance_ = self; }

    static bool Claim(T* self) {
        if (T* live = instance_.Get(); live && live != self) {
            GameObject::Destroy(&self->gameObject());
            return false;
        }
        instance_ = self;
        return true;
    }

    // Whether `self` is (or, inside its own OnDestroy, was until now) the instance.
    static bool Is(const T* self) { return instance_.Raw() == self; }

    static void Release(const T* self) {
        if (instance_.Raw() == self) instance_.Reset();
    }

private:
    static inline Handle<T> instance_;
};

}  // namespace Platform::Engine
