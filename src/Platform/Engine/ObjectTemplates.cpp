/*
 * Keeps a process-wide table of named factories and runs one on request between BeginBuild and
 * EndBuild of the current world. The public Instantiate overloads both end in the private one,
 * whose flag decides whether the factory's own pose is kept or replaced.
 */
#include "Platform/Engine/ObjectTemplates.h"

#include <map>

#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"

namespace Platform::Engine {

namespace {
// The function-local static is built on first use, so a registration made during static
// initialization finds a ready table. std::less<> allows lookup by string_view without building a
// string.
std::map<std::string, ObjectTemplates::Factory, std::less<>>& Table() {
    static std::map<std::string, ObjectTemplates::Factory, std::less<>> table;
    return table;
}
}  // namespace

void ObjectTemplates::Register(const std::string& name, Factory factory) { Table()[name] = std::move(factory); }

bool ObjectTemplates::Has(std::string_view name) { return Table().find(name) != Table().end(); }

std::vector<std::string> ObjectTemplates::Names() {
    std::vector<std::string> names;
    for (const auto& [n, f] : Table()) names.push_back(n);
    return names;
}

void ObjectTemplates::Clear() { Table().clear(); }

GameObject* ObjectTemplates::Instantiate(std::string_view name) {
    return Instantiate(name, Vector3::Zero(), Quaternion::Identity(), nullptr, false);
}

GameObject* ObjectTemplates::Instantiate(std::string_view name, Vector3 position, Quaternion rotation, Transform* parent) {
    return Instantiate(name, position, rotation, parent, true);
}

GameObject* ObjectTemplates::Instantiate(std::string_view name, Vector3 position, Quaternion rotation, Transform* parent,
                                         bool place) {
    auto it = Table().find(name);
    if (it == Table().end() || !it->second) {
        Log::Error("Object template '" + std::string(name) + "' is not registered");
        return nullptr;
    }
    World& world = World::Current();
    world.BeginBuild();
    GameObject* go = it->second();
    if (go && place) {
        // Parent first: SetPosition and SetRotation convert world values against the parent in
        // place at that moment.
        if (parent) go->GetTransform().SetParent(parent, false);
        go->GetTransform().SetPosition(position);
        go->GetTransform().SetRotation(rotation);
    }
    world.EndBuild();
    return go;
}

}  // namespace Platform::Engine
