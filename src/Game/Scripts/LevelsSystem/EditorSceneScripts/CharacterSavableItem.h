// Level editing: marks a swimmer and previews its waiting share on its timer bar whenever the
// share changes.
#pragma once

#include <limits>

#include "Game/Scripts/LevelsSystem/Item.h"
#include "Platform/Engine/Component.h"

namespace Kestrel::CoveRun {
class CharacterBehaviour;
}

namespace Kestrel {

class CharacterSavableItem : public Platform::Engine::Component {
public:
    Kestrel::Item item = Kestrel::Item::Character;
    // Share of the level's maxWaitingDuration (1 = all of it).
    float waitingPercentage = 1.0f;

    void OnEnable() override;
    void Update() override;

    // The value last shown on the timer bar.
    float AppliedPercentage() const { return lastAppliedPercentage; }

    std::string TypeName() const override { return "Kestrel::CharacterSavableItem"; }

private:
    Platform::Engine::Handle<Kestrel::CoveRun::CharacterBehaviour> characterRef;
    // The lowest float, so the first check always applies.
    float lastAppliedPercentage = std::numeric_limits<float>::lowest();
};

}  // namespace Kestrel
