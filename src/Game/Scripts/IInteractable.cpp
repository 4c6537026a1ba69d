/*
 * Gives interactables their shared base destructor.
 */
#include "Game/Scripts/IInteractable.h"

namespace Kestrel::CoveRun {

// Defaulted outside the class, so it is compiled only here.
IInteractable::~IInteractable() = default;

}  // namespace Kestrel::CoveRun
