// Delivers the game's remote-configuration fetches on the main thread: a world service that
// polls RemoteConfig::Instance() at the start of every frame.
#pragma once

#include "Platform/Engine/WorldSystem.h"

namespace Platform::Engine {
class World;
}

namespace Platform::Packages {

class RemoteConfigPump final : public Engine::WorldSystem {
public:
    explicit RemoteConfigPump(Engine::World& world);
    ~RemoteConfigPump() override;
    RemoteConfigPump(const RemoteConfigPump&) = delete;
    RemoteConfigPump& operator=(const RemoteConfigPump&) = delete;

    void OnFrameStart() override;

private:
    Engine::World& world_;
};

}  // namespace Platform::Packages
