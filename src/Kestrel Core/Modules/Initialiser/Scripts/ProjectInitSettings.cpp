/*
 * Walks the two module lists in one nested loop and hands each filled slot the same holder object.
 */
#include "Kestrel Core/Modules/Initialiser/Scripts/ProjectInitSettings.h"

namespace Kestrel {

void ProjectInitSettings::Init(Platform::Engine::GameObject& holder) const {
    for (const auto* list : {&coreModules, &modules}) {
        for (const std::shared_ptr<InitModule>& module : *list) {
            if (module) module->CreateComponent(holder);
        }
    }
}

}  // namespace Kestrel
