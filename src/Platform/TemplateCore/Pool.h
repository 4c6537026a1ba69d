// Object pools: objects built once from a template and reused. Taking an object activates it
// (optionally placing it); returning deactivates it. A pool grows on demand when allowed.
#pragma once

#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"

namespace Platform::TemplateCore {

struct PoolSettings {
    std::string name;
    std::string objectTemplate;  // name in the object template registry
    int size = 3;                // objects built up front
    bool autoSizeIncrement = true;
    Engine::Transform* objectsContainer = nullptr;  // parent of the pooled objects, or none
};

struct PooledObjectSettings {
    bool activate = true;
    bool setPosition = false;
    Engine::Vector3 position{};
    bool setEulerRotation = false;
    Engine::Vector3 eulerRotation{};  // degrees
    bool setLocalScale = false;
    Engine::Vector3 localScale = Engine::Vector3::One();
    Engine::Transform* parent = nullptr;

    PooledObjectSettings& SetActivate(bool a) { activate = a; return *this; }
    PooledObjectSettings& SetPosition(Engine::Vector3 p) { setPosition = true; position = p; return *this; }
    PooledObjectSettings& SetEulerRotation(Engine::Vector3 r) { setEulerRotation = true; eulerRotation = r; return *this; }
    PooledObjectSettings& SetScale(Engine::Vector3 s) { setLocalScale = true; localScale = s; return *this; }
    PooledObjectSettings& SetParent(Engine::Transform* p) { parent = p; return *this; }
};

class Pool {
public:
    explicit Pool(PoolSettings settings);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    const std::string& Name() const { return settings_.name; }
    const PoolSettings& Settings() const { return settings_; }

    // An inactive pooled object, activated unless told otherwise; null if the pool is full and
    // may not grow, or the template cannot be built.
    Engine::GameObject* GetPooledObject(bool activate = true);
    Engine::GameObject* GetPooledObject(Engine::Vector3 position, bool activate = true);
    Engine::GameObject* GetPooledObject(const PooledObjectSettings& settings);

    // Deactivates every object of the pool; parents are kept unless `resetParent`.
    void ReturnToPoolEverything(bool resetParent = false);

    std::size_t Size() const;        // objects alive in the pool
    std::size_t ActiveCount() const; // of which taken
    // Builds objects until the pool holds `count` (used to warm a pool before a level).
    void Warm(std::size_t count);

private:
    Engine::GameObject* AddObject();

    PoolSettings settings_;
    std::vector<Engine::Handle<Engine::GameObject>> objects_;
};

}  // namespace Platform::TemplateCore
