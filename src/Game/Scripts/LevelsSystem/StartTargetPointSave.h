// A start and a target placement. Kept for the authoring data; the game itself does not read it.
#pragma once

#include "Platform/Engine/Math.h"

namespace Kestrel::CoveRun {

class StartTargetPointSave {
public:
    StartTargetPointSave() = default;
    StartTargetPointSave(Platform::Engine::Vector3 startPointPosition, Platform::Engine::Vector3 startPointRotation,
                         Platform::Engine::Vector3 targetPointPosition, Platform::Engine::Vector3 targetPointRotation)
        : startPointPosition(startPointPosition),
          startPointRotation(startPointRotation),
          targetPointPosition(targetPointPosition),
          targetPointRotation(targetPointRotation) {}

    // Positions in world units, rotations as Euler angles in degrees.
    Platform::Engine::Vector3 StartPointPosition() const { return startPointPosition; }
    Platform::Engine::Vector3 StartPointRotation() const { return startPointRotation; }
    Platform::Engine::Vector3 TargetPointPosition() const { return targetPointPosition; }
    Platform::Engine::Vector3 TargetPointRotation() const { return targetPointRotation; }

    bool operator==(const StartTargetPointSave&) const = default;

private:
    Platform::Engine::Vector3 startPointPosition;
    Platform::Engine::Vector3 startPointRotation;
    Platform::Engine::Vector3 targetPointPosition;
    Platform::Engine::Vector3 targetPointRotation;
};

}  // namespace Kestrel::CoveRun
