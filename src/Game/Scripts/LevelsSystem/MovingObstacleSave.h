// One moving obstacle of a level: its route and how it travels it.
#pragma once

#include "Game/Scripts/LevelsSystem/MovingObstacleType.h"
#include "Platform/Engine/Math.h"

namespace Kestrel::CoveRun {

struct MovingObstacleSave {
    MovingObstacleType type = MovingObstacleType::Linear;
    // World units per second, before the 0.3 follow factor of the movement step.
    float movementSpeed = 15.0f;
    // Ends of a linear route, world units; they must differ.
    Platform::Engine::Vector3 linearMovementStartPosition;
    Platform::Engine::Vector3 linearMovementFinishPosition;
    // A circular route, world units; the radius must be greater than 0.
    // "circlar" is kept on purpose: these are the member names of the stored levels files.
    Platform::Engine::Vector3 circlarMovementCenter;
    float circlarMovementRadius = 1.0f;
    // Repeat the route forever; when false the obstacle stops at the route's end.
    bool loopedMovement = true;
    // Travel the generated route in reverse order.
    bool inverseDirection = false;

    bool operator==(const MovingObstacleSave&) const = default;
};

}  // namespace Kestrel::CoveRun
