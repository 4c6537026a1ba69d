/*
 * Gives components their delayed calls, coroutines and enabled state by forwarding to the world
 * that their object belongs to. Named operations live in one table shared by all components and
 * keyed by address, filled by RegisterInvokable and read by Invoke. Most calls reach the world
 * through gameObject_, so they need the component to be attached first.
 */
#include "Platform/Engine/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <typeinfo>

#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"

namespace Platform::Engine {

namespace {
// Named operations per component, for Invoke(name, seconds).
std::map<const Component*, std::map<std::string, std::function<void()>>>& Invokables() {
    static std::map<const Component*, std::map<std::string, std::function<void()>>> table;
    return table;
}
}  // namespace

Component::Component() = default;

// Without this, a later component created at the same address would inherit these operations.
Component::~Component() { Invokables().erase(this); }

Transform& Component::transform() const { return gameObject_->GetTransform(); }

World& Component::world() const { return gameObject_->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed_) return;
    enabled_ = enabled;
    // On an inactive object only the flag changes; GameObject notifies the world when the object
    // becomes active.
    if (!gameObject_ || !gameObject_->ActiveInHierarchy()) return;
    if (enabled)
        world().ComponentActivated(*this);
    else
        world().ComponentDeactivated(*this, false);
}

bool Component::IsActiveAndEnabled() const {
    return !destroyed_ && enabled_ && awoken_ && gameObject_ && gameObject_->ActiveInHierarchy();
}

void Component::RegisterInvokable(const std::string& name, std::function<void()> fn) {
    // Registering a name again replaces its earlier operation.
    Invokables()[this][name] = std::move(fn);
}

void Component::Invoke(const std::string& name, float seconds) {
    auto& table = Invokables();
    auto it = table.find(this);
    // The name is checked first because the [] below would otherwise insert an empty function.
    if (it == table.end() || !it->second.count(name)) {
        Log::Error("Trying to Invoke method: " + TypeName() + "." + name + " couldn't be called.");
        return;
    }
    world().ScheduleInvoke(*this, name, seconds, it->second[name]);
}

void Component::Invoke(const std::string& name, float seconds, std::function<void()> fn) {
    world().ScheduleInvoke(*this, name, seconds, std::move(fn));
}

void Component::CancelInvoke(const std::string& name) { world().CancelInvoke(*this, &name); }

void Component::CancelInvoke() { world().CancelInvoke(*this, nullptr); }

bool Component::IsInvoking(const std::string& name) const { return world().IsInvoking(*this, name); }

RoutineHandle Component::StartCoroutine(Routine routine) {
    // Refused with an empty handle, so a caller gets no exception, only the log line.
    if (!gameObject_->ActiveInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the game object '" + gameObject_->Name() + "' is inactive!");
        return RoutineHandle();
    }
    return world().Routines().Start(std::move(routine), Control());
}

void Component::StopCoroutine(RoutineHandle& handle) {
    world().Routines().Stop(handle);
}

void Component::StopAllCoroutines() { world().Routines().StopOwnedBy(Control().get()); }

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free. If demangling fails, the raw
    // name is returned.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace Platform::Engine
