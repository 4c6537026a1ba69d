// Switches a one-shot effect's object off once it has played, so pooled effects (coin sparkles,
// the splash of a saved swimmer) go back to their pool instead of piling up.
#pragma once

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Routine.h"

namespace Kestrel::CoveRun {

class EffectAutoHide : public Platform::Engine::Component {
public:
    float seconds = 1.0f;  // of scaled time, from the moment the object is switched on

    void OnEnable() override;

    std::string TypeName() const override { return "Kestrel::CoveRun::EffectAutoHide"; }

private:
    Platform::Engine::Routine HideLater();
};

}  // namespace Kestrel::CoveRun
