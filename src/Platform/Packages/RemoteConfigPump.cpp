/*
 * Registers itself with a world for as long as it lives and passes each frame start on to the
 * shared service.
 */
#include "Platform/Packages/RemoteConfigPump.h"

#include "Platform/Engine/World.h"
#include "Platform/Packages/RemoteConfig.h"

namespace Platform::Packages {

RemoteConfigPump::RemoteConfigPump(Engine::World& world) : world_(world) { world_.AddSystem(this); }

RemoteConfigPump::~RemoteConfigPump() { world_.RemoveSystem(this); }

void RemoteConfigPump::OnFrameStart() { RemoteConfig::Instance().Poll(); }

}  // namespace Platform::Packages
