/*
 * Replaces the scene by destroying the old objects, running the registered builder inside a world
 * build and then invoking sceneLoaded. An unknown name leaves the current scene untouched.
 */
#include "Platform/Engine/SceneManager.h"

#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"

namespace Platform::Engine {

void SceneManager::Register(const std::string& name, Builder builder) { builders_[name] = std::move(builder); }

void SceneManager::LoadScene(const std::string& name) {
    if (!world_.InFrame()) {
        LoadSceneNow(name);
        return;
    }
    // A later request in the same frame overwrites this one.
    pending_ = name;
}

void SceneManager::LoadSceneNow(const std::string& name) {
    auto it = builders_.find(name);
    if (it == builders_.end()) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return;
    }
    world_.DestroySceneObjects();
    activeId_ = nextId_++;
    activeName_ = name;
    world_.ResetLevelLoadTime();
    world_.BeginBuild();
    it->second();
    world_.EndBuild();
    sceneLoaded.Invoke(name);
}

void SceneManager::ApplyPending() {
    if (pending_.empty()) return;
    std::string name;
    // Emptied before loading, so a request that the builder or a listener leaves in pending_ is
    // not wiped afterwards.
    name.swap(pending_);
    LoadSceneNow(name);
}

}  // namespace Platform::Engine
