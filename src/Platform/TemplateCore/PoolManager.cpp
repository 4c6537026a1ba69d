/*
 * Stores pools by name in a service of the current world, which each static call looks up afresh.
 * The map owns the pools; callers get plain pointers that must not be deleted or kept past
 * DestroyPool.
 */
#include "Platform/TemplateCore/PoolManager.h"

#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"

namespace Platform::TemplateCore {

PoolManager& PoolManager::Instance() { return Engine::World::Current().Service<PoolManager>(); }

Pool* PoolManager::GetPoolByName(std::string_view name) {
    auto& pools = Instance().pools_;
    auto it = pools.find(name);
    if (it == pools.end()) {
        Engine::Log::Error("[Pool Manager] Pool with name \"" + std::string(name) + "\" does not exist.");
        return nullptr;
    }
    return it->second.get();
}

bool PoolManager::HasPool(std::string_view name) {
    auto& pools = Instance().pools_;
    return pools.find(name) != pools.end();
}

Pool* PoolManager::AddPool(const PoolSettings& settings) {
    auto& pools = Instance().pools_;
    // Checked before construction, so a duplicate name builds no objects and its new settings are
    // ignored.
    if (auto it = pools.find(settings.name); it != pools.end()) {
        Engine::Log::Error("[Pool Manager] Adding a new pool failed. Name \"" + settings.name + "\" already exists.");
        return it->second.get();
    }
    auto pool = std::make_unique<Pool>(settings);
    Pool* raw = pool.get();
    pools.emplace(settings.name, std::move(pool));
    return raw;
}

void PoolManager::DestroyPool(std::string_view name) {
    auto& pools = Instance().pools_;
    // Erasing frees the Pool, so pointers handed out earlier become invalid. An unknown name is
    // ignored without a log.
    if (auto it = pools.find(name); it != pools.end()) pools.erase(it);
}

}  // namespace Platform::TemplateCore
