// Runs one level: builds it from a Level record out of the pools, handles the finger that
// draws the route, starts and resets runs, counts saved swimmers and picked coins, decides the
// outcome and the stars and hands them to the game flow half a second later.
//
// Sections of LevelController.cpp: set-up and loading · touch handling and the route ·
// runs · outcome · reward and boat skins.
#pragma once

#include <map>
#include <vector>

#include "Game/Scripts/GameTuning.h"
#include "Game/Scripts/LevelsSystem/Item.h"
#include "Game/Scripts/LevelsSystem/Level.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/TemplateCore/CurrencyType.h"
#include "Platform/TemplateCore/StoreController.h"

namespace Platform::Render {
class Camera;
}
namespace Platform::TemplateCore {
class Pool;
class UIStore;
}  // namespace Platform::TemplateCore
namespace Kestrel {
class UIGame;
}

namespace Kestrel::CoveRun {

class BoatBehaviour;
class CharacterBehaviour;
class IInteractable;
class MovingObstacleBehaviour;
class StartPointBehaviour;
class TrailBehaviour;
class UIPersistent;
using Platform::Engine::Vector3;

class LevelController : public Platform::Engine::Component {
public:
    // Tuning: GameTuning.h says why each has its value.
    static constexpr float RAYCAST_DISTANCE = GameTuning::RAYCAST_DISTANCE;      // world units
    static constexpr float VIBRATION_INTERVAL = GameTuning::VIBRATION_INTERVAL;  // seconds between buzzes while drawing
    static constexpr float RESULT_DELAY = GameTuning::RESULT_DELAY;              // seconds from the level's end to the report

    // Editor-set.
    float minTrailPointsDistance = 0.3f;  // world units the finger moves before the trail follows
    Platform::Engine::Handle<Platform::Render::Camera> cameraRef;
    int touchLayer = 0;       // layer masks
    int boatLayer = 0;
    int startPointLayer = 0;

    static LevelController* Instance();
    static const Level& CurrentLevel();
    static float WaitingTimeLength();
    // The level state lives in the instance; without a level controller these read as an
    // empty level and 0.
    static int TotalCoinsPerLevel();
    static int CoinsPickedAmount();

    void Init();
    void LoadLevel(const Level& level);
    void ReturnToPoolAllItems();
    void StartGame();

    void OnCharacterSaved();
    void OnCharacterDrowned();
    static void OnBoatDrowned();
    void OnMovementCompleted();
    static void OnCurrencyPicked(Platform::TemplateCore::CurrencyType type, int amount);
    void OnLevelFailed();
    void OnLevelBeingSkiped();  // spelt so on purpose: the name the pages call
    static void ApplyReward();
    static void MultiplyReward(float multiplier);

    void Undo();
    void StopSimulation(bool resetProgress);

    // Per-frame touch handling.
    void Update() override;
    void OnDestroy() override;

    // Exposed for tests and tools.
    static std::vector<Vector3> MakeSmoothCurve(const std::vector<Vector3>& arrayToCurve, float smoothness);
    bool IsInputActive() const { return isInputActive; }
    bool IsResetSimulationAvailable() const { return isResetSimulationAvailable; }
    int CharactersSavedAmount() const { return charactersSavedAmount; }
    int ActiveCharactersAmount() const { return activeCharactersAmount; }
    BoatBehaviour* Boat() const;
    StartPointBehaviour* StartPoint() const;
    TrailBehaviour* MainTrail() const;
    TrailBehaviour* SecondTrail() const;
    const std::vector<Platform::Engine::Handle<CharacterBehaviour>>& Characters() const { return charactersList; }
    const std::vector<Platform::Engine::Handle<MovingObstacleBehaviour>>& MovingObstacles() const { return movingObstaclesList; }
    std::size_t InteractablesCount() const { return interactablesList.size(); }
    // Runs the route-drawn step as if the finger had just lifted (the level checker plays routes).
    void SubmitRoute(const std::vector<Vector3>& points);

    std::string TypeName() const override { return "Kestrel::CoveRun::LevelController"; }

private:
    void UpdatePath(Vector3 newPosition);
    void OnPathDrawn(bool setAdditionalPosition, Vector3 additionalPosition);
    void StartSimulation();
    void CompleteTheLevel();
    void OnLevelComplete(int starsAmount);
    void OnNewBoatSelected(Platform::TemplateCore::StoreTab tab, const Platform::TemplateCore::StoreProduct& product);
    int CharactersAmount() const { return static_cast<int>(charactersList.size()); }
    void HandleTouch();

    Level currentLevel;
    int totalCoinsPerLevel = 0;  // coins placed in the current level
    int coinsPickedAmount = 0;   // coins picked in it: the level's reward

    Platform::Engine::Handle<UIPersistent> uiPersistent;
    Platform::Engine::Handle<BoatBehaviour> boatBehaviour;
    Platform::TemplateCore::Pool* startPointsPool = nullptr;
    Platform::TemplateCore::Pool* charactersPool = nullptr;
    Platform::TemplateCore::Pool* movingObstaclePool = nullptr;
    Platform::TemplateCore::Pool* pathTrailsPool = nullptr;
    Platform::TemplateCore::Pool* movingObstaclePathRendererPool = nullptr;
    Platform::Engine::Handle<StartPointBehaviour> startPoint;
    std::vector<Platform::Engine::Handle<CharacterBehaviour>> charactersList;
    std::vector<Platform::Engine::Handle<MovingObstacleBehaviour>> movingObstaclesList;
    // Interactables are components; the handle tells when one is gone.
    std::vector<std::pair<Platform::Engine::Handle<Platform::Engine::Component>, IInteractable*>> interactablesList;
    Platform::Engine::Handle<TrailBehaviour> mainTrailBehaviourRef;
    Platform::Engine::Handle<TrailBehaviour> secondTrailBehaviourRef;
    std::map<Kestrel::Item, Platform::TemplateCore::Pool*> itemsPoolsDict;
    Platform::Engine::Handle<Kestrel::UIGame> uiGame;
    Vector3 lastStartPointPosition;
    Vector3 lastTrailPoint;
    bool isInputActive = false;
    bool resetTrail = false;
    bool skipTouch = false;
    bool simulateFirstTouch = false;
    bool isResetSimulationAvailable = false;
    float lastVibroTime = 0.0f;  // seconds since level load
    int charactersSavedAmount = 0;
    int activeCharactersAmount = 0;
    Platform::Engine::Handle<Platform::TemplateCore::UIStore> uiStore;
    int productSelectedListener = 0;
    bool levelLoaded = false;
};

}  // namespace Kestrel::CoveRun
