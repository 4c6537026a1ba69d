// The gameplay tests' scene: the app's simulation scene (App/SimulationScene.h) with a straight
// training level by default, plus small helpers that build levels and routes. Free of gtest so
// the benchmarks can build it too.
#pragma once

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>
#include "Support/TempDir.h"
#include "App/GameTemplates.h"
#include "App/SimulationScene.h"
#include "Game/Scripts/BoatBehaviour.h"
#include "Game/Scripts/CharacterBehaviour.h"
#include "Game/Scripts/Controllers/GameController.h"
#include "Game/Scripts/Controllers/LevelController.h"
#include "Game/Scripts/GameLayers.h"
#include "Game/Scripts/LevelsSystem/Level.h"
#include "Game/Scripts/LevelsSystem/LevelsDatabase.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Platform/Engine/Random.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Engine/World.h"
#include "Platform/Physics/PhysicsWorld.h"
#include "Platform/Render/Camera.h"
#include "Platform/TemplateCore/CurrenciesController.h"
#include "Platform/TemplateCore/PoolManager.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/SaveInt.h"
#include "Platform/TemplateCore/StoreController.h"
#include "Platform/TemplateCore/TweenManager.h"
#include "Platform/TemplateCore/UIController.h"
#include "Platform/TemplateCore/UIStore.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/GraphicRaycaster.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Game/Scripts/UI/UIComplete.h"
#include "Game/Scripts/UI/UIGame.h"
#include "Game/Scripts/UI/UIGameOver.h"
#include "Game/Scripts/UI/UIMainMenu.h"
#include "Game/Scripts/UI/UIPersistent.h"

namespace CoveRunTesting {

using Kestrel::CharacterSave;
using Kestrel::Item;
using Kestrel::ItemSave;
using Kestrel::LevelItem;
using Kestrel::CoveRun::GameController;
using Kestrel::CoveRun::Level;
using Kestrel::CoveRun::LevelController;
using Kestrel::CoveRun::LevelsDatabase;
using Kestrel::CoveRun::MovingObstacleSave;
using Kestrel::CoveRun::MovingObstacleType;
using Platform::Engine::GameObject;
using Platform::Engine::Vector2;
using Platform::Engine::Vector3;

// Length of one simulation step in seconds, shared with the simulation scene. PagesWorld passes it
// to each World::Frame call and divides by it to turn seconds into a number of frames, so both
// kinds of scene advance at the same rate.
inline constexpr float FRAME = App::SIMULATION_FRAME;

// --- Level building ----------------------------------------------------------------------

inline CharacterSave Swimmer(Vector3 position, float share = 1.0f) {
    CharacterSave save(ItemSave(Item::Character, position, {}, Vector3::One()), 1);
    // The share is not part of the constructor call above, so it has to be set on the finished
    // save before it is returned.
    save.SetWaitingPercentage(share);
    return save;
}

inline ItemSave Coin(Vector3 position) { return ItemSave(Item::Coin, position, {}, Vector3::One()); }
inline ItemSave Rock(Vector3 position) { return ItemSave(Item::Rock, position, {}, Vector3::One()); }

// Fills in only the fields a straight path uses and leaves the circle's centre and radius at the
// defaults of MovingObstacleSave. The type decides which set of fields counts, so it must match
// the fields set here.
inline MovingObstacleSave LinearObstacle(Vector3 from, Vector3 to, float speed = 15.0f, bool looped = true) {
    MovingObstacleSave save;
    save.type = MovingObstacleType::Linear;
    save.movementSpeed = speed;
    save.linearMovementStartPosition = from;
    save.linearMovementFinishPosition = to;
    save.loopedMovement = looped;
    return save;
}

// The counterpart for a circular path: the linear end points and loopedMovement keep their
// defaults.
inline MovingObstacleSave CircleObstacle(Vector3 center, float radius, float speed = 15.0f) {
    MovingObstacleSave save;
    save.type = MovingObstacleType::Circle;
    save.movementSpeed = speed;
    save.circlarMovementCenter = center;
    save.circlarMovementRadius = radius;
    return save;
}

// Every field has a default, so a test sets only what it cares about. The start at z = -6 is also
// the first point of SHORT_ROUTE and the base for the positions in StraightLevel, so moving it
// means moving those too.
struct LevelSpec {
    Vector3 start{0.0f, 0.0f, -6.0f};
    std::vector<CharacterSave> swimmers;
    std::vector<MovingObstacleSave> obstacles;
    std::vector<ItemSave> items;
    // FarAwayLevel lowers this to one second, and PagesWorld::Lose allows four seconds for the
    // level to be lost.
    float maxWaitingDuration = Level::DEFAULT_MAX_WAITING_DURATION;
};

// The constructor's argument order differs from the field order of LevelSpec: items come first,
// then the start. The two empty arguments cannot be set through a spec.
inline Level MakeLevel(const LevelSpec& s) {
    return Level(s.items, s.start, s.swimmers, s.obstacles, {}, {}, s.maxWaitingDuration);
}

// One swimmer straight ahead of the start with two coins on the way: a straight route from the
// start through the swimmer wins it with three stars.
inline Level StraightLevel() {
    LevelSpec s;
    s.swimmers = {Swimmer({0.0f, 0.0f, -1.5f})};
    // All on x = 0: from the start at z = -6 a straight route meets the coins after 1.5 and 2.5
    // units and the swimmer after 4.5.
    s.items = {Coin({0.0f, 0.0f, -4.5f}), Coin({0.0f, 0.0f, -3.5f})};
    return MakeLevel(s);
}

inline std::vector<LevelItem> TemplateTable() { return App::GameTemplateTable(); }

// A route from `from` to `to` with points every `spacing` world units (both ends included).
inline std::vector<Vector3> Line(Vector3 from, Vector3 to, float spacing = 1.0f) {
    const float length = Vector3::Distance(from, to);
    // Rounding up makes spacing an upper limit, not the exact gap: 4.5 units at spacing 1 give 5
    // steps of 0.9. The minimum of one step keeps the division below from being 0 / 0 when both
    // ends coincide; the route is then the same point twice. Spacing must be above zero.
    const int steps = std::max(1, static_cast<int>(std::ceil(length / spacing)));
    std::vector<Vector3> points;
    // Counting up to and including steps gives steps + 1 points, with the fraction exactly 0 at
    // the first and 1 at the last.
    for (int i = 0; i <= steps; ++i) points.push_back(Vector3::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
    return points;
}

// --- The scene ---------------------------------------------------------------------------

class TempDir : public CoverunTest::TempDir {
public:
    TempDir() : CoverunTest::TempDir("coverun-game") {}
};

// Options without levels play StraightLevel().
using GameTestOptions = App::SimulationOptions;

class GameTestWorld : public App::SimulationScene {
public:
    // The levels have to be in place before the base class is constructed, so the options pass
    // through a static helper in the initializer, which needs no finished object.
    explicit GameTestWorld(GameTestOptions options = {}) : App::SimulationScene(WithStraightLevel(std::move(options))) {}

private:
    static GameTestOptions WithStraightLevel(GameTestOptions options) {
        // Only an empty list is replaced; levels given by the test and the other options pass
        // through unchanged.
        if (options.levels.empty()) options.levels = {StraightLevel()};
        return options;
    }
};

}  // namespace CoveRunTesting
