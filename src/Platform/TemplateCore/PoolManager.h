// The pool registry of the running world: pools by name.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/TemplateCore/Pool.h"

namespace Platform::Engine {
class World;
}

namespace Platform::TemplateCore {

class PoolManager {
public:
    // Null (with an error logged) when no pool has that name.
    static Pool* GetPoolByName(std::string_view name);
    static bool HasPool(std::string_view name);
    // Adds a pool; a second pool with the same name replaces nothing and returns the first.
    static Pool* AddPool(const PoolSettings& settings);
    static void DestroyPool(std::string_view name);

    explicit PoolManager(Engine::World&) {}

private:
    static PoolManager& Instance();
    std::map<std::string, std::unique_ptr<Pool>, std::less<>> pools_;
};

}  // namespace Platform::TemplateCore
