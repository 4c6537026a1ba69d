// One level: the start point, the swimmers, the moving obstacles, the placed items and the
// full waiting time. Read-only once loaded.
#pragma once

#include <vector>

#include "Game/Scripts/LevelsSystem/CharacterSave.h"
#include "Game/Scripts/LevelsSystem/ItemSave.h"
#include "Game/Scripts/LevelsSystem/MovingObstacleSave.h"
#include "Platform/Engine/Math.h"

namespace Kestrel::CoveRun {

class Level {
public:
    static constexpr float DEFAULT_MAX_WAITING_DURATION = 5.0f;  // seconds of game time

    Level() = default;
    // The authoring tool's form. It also hands over a camera placement, which the game does not
    // use: the camera is fixed by the scene.
    Level(std::vector<Kestrel::ItemSave> itemsList, Platform::Engine::Vector3 startPoint,
          std::vector<Kestrel::CharacterSave> charactersList, std::vector<MovingObstacleSave> movingObstaclesList,
          Platform::Engine::Vector3 cameraPosition, Platform::Engine::Vector3 cameraRotation, float waitingTimeLength);

    // Where the start point and the boat are placed, world units.
    Platform::Engine::Vector3 StartPoint() const { return startPoint; }
    const std::vector<Kestrel::CharacterSave>& CharactersList() const { return charactersList; }
    const std::vector<MovingObstacleSave>& MovingObstaclesList() const { return movingObstaclesList; }
    // Coins, rocks and any other placed item kinds.
    const std::vector<Kestrel::ItemSave>& ItemsList() const { return itemsList; }
    // Seconds of game time a swimmer with waitingPercentage 1 waits.
    float MaxWaitingDuration() const { return maxWaitingDuration; }

    bool operator==(const Level&) const = default;

private:
    Platform::Engine::Vector3 startPoint;
    std::vector<Kestrel::CharacterSave> charactersList;
    std::vector<MovingObstacleSave> movingObstaclesList;
    std::vector<Kestrel::ItemSave> itemsList;
    float maxWaitingDuration = DEFAULT_MAX_WAITING_DURATION;
};

}  // namespace Kestrel::CoveRun
