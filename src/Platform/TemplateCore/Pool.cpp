/*
 * Hands out prebuilt objects, using each object's own active flag as the only record of whether it
 * is taken. AddObject stores objects inactive, GetPooledObject picks the first inactive one or
 * grows the pool, and deactivating an object from anywhere makes it available again.
 */
#include "Platform/TemplateCore/Pool.h"

#include <algorithm>

#include "Platform/Engine/Log.h"
#include "Platform/Engine/ObjectTemplates.h"

namespace Platform::TemplateCore {

using Engine::GameObject;

Pool::Pool(PoolSettings settings) : settings_(std::move(settings)) {
    for (int i = 0; i < settings_.size; ++i) {
        // Stops at the first failure, so a bad template is logged once here rather than once per
        // object.
        if (!AddObject()) break;
    }
}

Pool::~Pool() = default;

GameObject* Pool::AddObject() {
    GameObject* go = Engine::ObjectTemplates::Instantiate(settings_.objectTemplate);
    if (!go) {
        Engine::Log::Error("[Pool] \"" + settings_.name + "\" couldn't build its template \"" + settings_.objectTemplate + "\"");
        return nullptr;
    }
    if (settings_.objectsContainer) go->GetTransform().SetParent(settings_.objectsContainer, false);
    go->SetActive(false);
    objects_.emplace_back(go);
    return go;
}

void Pool::Warm(std::size_t count) {
    // Size counts living objects only, so destroyed ones are replaced. Leaving on failure matters:
    // the size would not grow and the loop would never end.
    while (Size() < count) {
        if (!AddObject()) return;
    }
}

GameObject* Pool::GetPooledObject(bool activate) {
    return GetPooledObject(PooledObjectSettings{}.SetActivate(activate));
}

GameObject* Pool::GetPooledObject(Engine::Vector3 position, bool activate) {
    return GetPooledObject(PooledObjectSettings{}.SetActivate(activate).SetPosition(position));
}

GameObject* Pool::GetPooledObject(const PooledObjectSettings& s) {
    // Empty handles, left by objects destroyed elsewhere, must go first because the search below
    // dereferences each one.
    std::erase_if(objects_, [](const Engine::Handle<GameObject>& h) { return !h; });
    GameObject* found = nullptr;
    for (auto& h : objects_) {
        if (!h->ActiveSelf()) {
            found = h.Get();
            break;
        }
    }
    if (!found) {
        if (!settings_.autoSizeIncrement) return nullptr;
        found = AddObject();
        if (!found) return nullptr;
    }
    Engine::Transform& t = found->GetTransform();
    if (s.parent) t.SetParent(s.parent, true);
    if (s.setPosition) t.SetPosition(s.position);
    if (s.setEulerRotation) t.SetRotation(Engine::Quaternion::Euler(s.eulerRotation));
    if (s.setLocalScale) t.SetLocalScale(s.localScale);
    // Done after placement, so the object is switched on already in position. Left inactive, it
    // still counts as free and a later call can return it again.
    if (s.activate) found->SetActive(true);
    return found;
}

void Pool::ReturnToPoolEverything(bool resetParent) {
    for (auto& h : objects_) {
        if (!h) continue;
        if (resetParent) h->GetTransform().SetParent(settings_.objectsContainer, true);
        h->SetActive(false);
    }
}

std::size_t Pool::Size() const {
    return static_cast<std::size_t>(std::count_if(objects_.begin(), objects_.end(), [](const auto& h) { return static_cast<bool>(h); }));
}

std::size_t Pool::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(objects_.begin(), objects_.end(), [](const auto& h) { return h && h->ActiveSelf(); }));
}

}  // namespace Platform::TemplateCore
