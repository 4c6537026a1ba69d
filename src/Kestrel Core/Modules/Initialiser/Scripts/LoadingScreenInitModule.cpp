/*
 * Adds the loading screen component to the start-up object and sets its waiting mode straight
 * after creation.
 */
#include "Kestrel Core/Modules/Initialiser/Scripts/LoadingScreenInitModule.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/TemplateCore/LoadingScreen.h"

namespace Kestrel {

void LoadingScreenInitModule::CreateComponent(Platform::Engine::GameObject& holder) {
    holder.AddComponent<Platform::TemplateCore::LoadingScreen>()->manualMode = manualMode;
}

}  // namespace Kestrel
