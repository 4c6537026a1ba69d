// Base of everything the engine owns (objects and components), and handles to them.
// A handle reads as empty once its target is destroyed, so a late callback can test for that;
// the memory itself is released at the next safe point of the frame, never mid-iteration.
#pragma once

#include <cstdint>
#include <memory>

namespace Platform::Engine {

struct ObjectControl {
    bool alive = true;
    std::uint64_t id = 0;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool IsAlive() const { return control_->alive; }
    std::uint64_t InstanceId() const { return control_->id; }
    const std::shared_ptr<ObjectControl>& Control() const { return control_; }

protected:
    void MarkDestroyed() { control_->alive = false; }

private:
    std::shared_ptr<ObjectControl> control_;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) { Reset(target); }

    template <class U>
    Handle(const Handle<U>& other) : control_(other.RawControl()), target_(other.Raw()) {}

    void Reset(T* target = nullptr) {
        target_ = target;
        control_ = target ? target->Control() : nullptr;
    }

    T* Get() const { return control_ && control_->alive ? target_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

    // The raw parts, for conversions between handle types.
    T* Raw() const { return target_; }
    const std::shared_ptr<ObjectControl>& RawControl() const { return control_; }

private:
    std::shared_ptr<ObjectControl> control_;
    T* target_ = nullptr;
};

}  // namespace Platform::Engine
