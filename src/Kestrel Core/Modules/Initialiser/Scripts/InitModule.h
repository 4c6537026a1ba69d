// One start-up module of the project init settings: it creates its component on the start-up
// object, which survives scene loads.
#pragma once

#include <string>

namespace Platform::Engine {
class GameObject;
}

namespace Kestrel {

class InitModule {
public:
    virtual ~InitModule() = default;
    virtual std::string ModuleName() const = 0;
    virtual void CreateComponent(Platform::Engine::GameObject& holder) = 0;
};

}  // namespace Kestrel
