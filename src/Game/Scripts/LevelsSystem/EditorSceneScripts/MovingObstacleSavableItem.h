// Level editing: marks a moving obstacle and holds the record it is saved as.
#pragma once

#include "Game/Scripts/LevelsSystem/MovingObstacleSave.h"
#include "Platform/Engine/Component.h"

namespace Kestrel {

class MovingObstacleSavableItem : public Platform::Engine::Component {
public:
    Kestrel::CoveRun::MovingObstacleSave save;

    const Kestrel::CoveRun::MovingObstacleSave& Save() const { return save; }
    void SetSave(const Kestrel::CoveRun::MovingObstacleSave& value) { save = value; }

    std::string TypeName() const override { return "Kestrel::MovingObstacleSavableItem"; }
};

}  // namespace Kestrel
