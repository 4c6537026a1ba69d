// Scenes: named builders of objects. Loading a scene destroys every object that does not
// survive scene loads and builds the new one; the load requested during a frame happens at the
// end of that frame.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "Platform/Engine/Event.h"

namespace Platform::Engine {

class World;

class SceneManager {
public:
    using Builder = std::function<void()>;

    explicit SceneManager(World& world) : world_(world) {}

    void Register(const std::string& name, Builder builder);
    bool Has(const std::string& name) const { return builders_.count(name) != 0; }
    // Loads at the end of the current frame (or at once when no frame is running).
    void LoadScene(const std::string& name);
    void LoadSceneNow(const std::string& name);
    const std::string& ActiveSceneName() const { return activeName_; }
    int ActiveSceneId() const { return activeId_; }
    bool HasPendingLoad() const { return !pending_.empty(); }

    Event<const std::string&> sceneLoaded;

private:
    friend class World;
    void ApplyPending();

    World& world_;
    std::map<std::string, Builder> builders_;
    std::string activeName_;
    int activeId_ = 0;
    int nextId_ = 1;
    std::string pending_;
};

}  // namespace Platform::Engine
