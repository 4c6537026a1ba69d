/*
 * Passes window focus and pause changes to the ad SDK; a pause counts as lost focus.
 */
#include "Platform/Packages/AdsCreativeFocus.h"

#include "Platform/Engine/World.h"
#include "Platform/Packages/AdsSdk.h"

namespace Platform::Packages {

void AdsCreativeFocus::OnApplicationFocus(bool hasFocus) { AdsSdk::Current().SetFocused(hasFocus); }
void AdsCreativeFocus::OnApplicationPause(bool paused) { AdsSdk::Current().SetFocused(!paused); }
// Gives focus back at the end, if the world and service still exist.
void AdsCreativeFocus::OnDestroy() {
    if (Engine::World* w = Engine::World::CurrentOrNull()) {
        if (AdsSdk* sdk = w->FindService<AdsSdk>()) sdk->SetFocused(true);
    }
}

}  // namespace Platform::Packages
