// Object templates: named factories that build a tree of objects and components with their
// references set. Awake and OnEnable run after the factory returns, as for objects loaded from
// scene data, so a component's Awake can rely on references the factory assigned.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Math.h"

namespace Platform::Engine {

class GameObject;
class Transform;

class ObjectTemplates {
public:
    using Factory = std::function<GameObject*()>;

    static void Register(const std::string& name, Factory factory);
    static bool Has(std::string_view name);
    static std::vector<std::string> Names();
    static void Clear();

    // Builds the template; null (with an error logged) for an unknown name.
    static GameObject* Instantiate(std::string_view name);
    static GameObject* Instantiate(std::string_view name, Vector3 position, Quaternion rotation,
                                   Transform* parent = nullptr);

private:
    // `place` false keeps the pose the factory gave the object.
    static GameObject* Instantiate(std::string_view name, Vector3 position, Quaternion rotation, Transform* parent,
                                   bool place);
};

}  // namespace Platform::Engine
