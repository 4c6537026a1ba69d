// Something the boat's hull can touch during a run (coins, moving obstacles).
#pragma once

namespace Kestrel::CoveRun {

class IInteractable {
public:
    virtual ~IInteractable();
    // The boat's hull has touched the object.
    virtual void Interact() = 0;
    // The run is being reset: return to the starting state.
    virtual void Reinit() = 0;
};

}  // namespace Kestrel::CoveRun
