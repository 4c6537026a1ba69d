// The start-up module of the loading screen; `manualMode` makes the screen wait for the game's
// ready signal before it hides.
#pragma once

#include "Kestrel Core/Modules/Initialiser/Scripts/InitModule.h"

namespace Kestrel {

class LoadingScreenInitModule : public InitModule {
public:
    bool manualMode = true;

    std::string ModuleName() const override { return "Loading Screen"; }
    void CreateComponent(Platform::Engine::GameObject& holder) override;
};

}  // namespace Kestrel
