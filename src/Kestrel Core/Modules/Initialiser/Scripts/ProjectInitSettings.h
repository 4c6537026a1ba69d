// The project init settings: the start-up modules, core ones first. Empty entries are allowed
// (a slot left blank in the build's data) and skipped.
#pragma once

#include <memory>
#include <vector>

#include "Kestrel Core/Modules/Initialiser/Scripts/InitModule.h"

namespace Platform::Engine {
class GameObject;
}

namespace Kestrel {

class ProjectInitSettings {
public:
    std::vector<std::shared_ptr<InitModule>> coreModules;
    std::vector<std::shared_ptr<InitModule>> modules;

    // Lets every module create its component on `holder`: the core modules, then the others,
    // each list in order.
    void Init(Platform::Engine::GameObject& holder) const;
};

}  // namespace Kestrel
