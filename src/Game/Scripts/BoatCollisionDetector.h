// Sits with the trigger volume on the boat's hull and reports what the hull meets.
#pragma once

#include "Platform/Engine/Component.h"

namespace Kestrel::CoveRun {

class BoatBehaviour;

class BoatCollisionDetector : public Platform::Engine::Component {
public:
    Platform::Engine::Handle<BoatBehaviour> boat;  // editor-set

    void OnTriggerEnter(Platform::Physics::Collider& other) override;

    std::string TypeName() const override { return "Kestrel::CoveRun::BoatCollisionDetector"; }
};

}  // namespace Kestrel::CoveRun
