/*
 * Builds a level in one step from lists taken by value and moved into place, so a caller passing
 * temporaries avoids a copy. The camera parameters are unnamed because nothing reads them.
 */
#include "Game/Scripts/LevelsSystem/Level.h"

#include <utility>

namespace Kestrel::CoveRun {

Level::Level(std::vector<Kestrel::ItemSave> itemsList, Platform::Engine::Vector3 startPoint,
             std::vector<Kestrel::CharacterSave> charactersList, std::vector<MovingObstacleSave> movingObstaclesList,
             Platform::Engine::Vector3 /*cameraPosition*/, Platform::Engine::Vector3 /*cameraRotation*/,
             float waitingTimeLength)
    : startPoint(startPoint),
      charactersList(std::move(charactersList)),
      movingObstaclesList(std::move(movingObstaclesList)),
      itemsList(std::move(itemsList)),
      maxWaitingDuration(waitingTimeLength) {}

}  // namespace Kestrel::CoveRun
