// A small version of the game scene that plays one set of levels through the real game code,
// headless or drawn: a world with real physics and tweens, the game's templates and pools, the
// camera over the sea, the ground, the controllers holder (GameController, LevelController,
// currencies, skins store with the Boats tab) with a levels database, the five game pages and
// the store page under a page manager, and a save store in a scratch directory so the player's
// own save is never touched. It records the journal so callers can tell what the game reported.
//
// Users: the level checker, the level editor's play-test, the gameplay tests and benchmarks.
// It sets process-wide state (data directory, save store, input, journal sink) for its lifetime
// and puts it back when destroyed; only one should live at a time.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Game/Scripts/BoatBehaviour.h"
#include "Game/Scripts/CharacterBehaviour.h"
#include "Game/Scripts/Controllers/GameController.h"
#include "Game/Scripts/Controllers/LevelController.h"
#include "Game/Scripts/LevelsSystem/Level.h"
#include "Game/Scripts/LevelsSystem/LevelItem.h"
#include "Game/Scripts/LevelsSystem/LevelsDatabase.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/World.h"
#include "Platform/Physics/PhysicsWorld.h"
#include "Platform/Render/Camera.h"
#include "Platform/TemplateCore/CurrenciesController.h"
#include "Platform/TemplateCore/StoreController.h"
#include "Platform/TemplateCore/TweenManager.h"
#include "Platform/TemplateCore/UIController.h"
#include "Brio/Scripts/HubloDataManager.h"

namespace App {

inline constexpr float SIMULATION_FRAME = 1.0f / 60.0f;

// The game's template table: one entry per kind, each with its object template.
std::vector<Kestrel::LevelItem> GameTemplateTable();

// A scratch directory under the system's temporary directory, removed with everything in it.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix = "coverun-game");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct SimulationOptions {
    std::vector<Kestrel::CoveRun::Level> levels = {};  // empty: one straight training level
    int levelIndex = 0;              // the saved level number before the game starts
    bool withGameController = true;  // false: the level controller alone, initialised by hand
    bool withHub = false;            // a HubloDataManager for the two-minute events
    bool initLevelController = true; // without a game controller: call LevelController::Init
    int characterPoolSize = 3;
    int obstaclePoolSize = 2;
    bool quietLog = true;            // keep the log off stderr while the scene lives
    bool gamePages = false;          // the game's real pages and HUD instead of bare ones
    Platform::Engine::Vector2 screenSize{540.0f, 960.0f};  // the camera's viewport, pixels
};

class SimulationScene {
    // Puts the process-wide state back once everything else is gone.
    struct GlobalsGuard {
        GlobalsGuard() = default;
        GlobalsGuard(const GlobalsGuard&) = delete;
        GlobalsGuard& operator=(const GlobalsGuard&) = delete;
        ~GlobalsGuard();
    } guard_;
    // Next, so they outlive the world: its last hooks may still read them.
    ScratchDir dir_;
    SimulationOptions options_;
    Kestrel::CoveRun::LevelsDatabase database_;

public:
    // Every line logged while the scene lives (kept off stderr when quietLog is set).
    Platform::Engine::LogCapture log;

    explicit SimulationScene(SimulationOptions options = {});
    ~SimulationScene();
    SimulationScene(const SimulationScene&) = delete;
    SimulationScene& operator=(const SimulationScene&) = delete;

    // --- Running ------------------------------------------------------------------------

    void Step(int frames = 1, float dt = SIMULATION_FRAME);
    void Run(float seconds, float dt = SIMULATION_FRAME);
    // Steps until `done` holds or `maxSeconds` have passed; true when it held.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds, float dt = SIMULATION_FRAME);

    // Tap-to-play on the main menu.
    void TapToPlay();
    // Tap-to-play, then the route as if drawn (the level checker's way in).
    void PlayRoute(const std::vector<Platform::Engine::Vector3>& route);

    // --- The finger ---------------------------------------------------------------------

    Platform::Engine::Vector2 ScreenOf(Platform::Engine::Vector3 worldPoint) const;
    void Down(Platform::Engine::Vector3 at);
    void Move(Platform::Engine::Vector3 to);
    void Up(Platform::Engine::Vector3 at);
    // Down on `points[0]`, a move to each next point (one per frame), up on the last.
    void Drag(const std::vector<Platform::Engine::Vector3>& points);

    // --- Looking ------------------------------------------------------------------------

    Kestrel::CoveRun::LevelController& Level() const { return *level; }
    Kestrel::CoveRun::GameController* Game() const { return game; }
    Kestrel::CoveRun::BoatBehaviour* Boat() const { return level->Boat(); }
    Kestrel::CoveRun::CharacterBehaviour* SwimmerAt(std::size_t i) const { return level->Characters().at(i).Get(); }
    template <class Page>
    Page* GetPage() const {
        return Platform::TemplateCore::UIController::GetPage<Page>();
    }
    template <class Page>
    bool Shown() const {
        Page* p = GetPage<Page>();
        return p && p->IsPageDisplayed();
    }
    int CountEvents(const std::string& event) const;
    const nlohmann::ordered_json* LastEvent(const std::string& event) const;
    template <class T>
    std::vector<T*> Active() const {
        return world.FindObjectsOfType<T>(false);
    }
    // Every warning and error logged so far, one per line ("" when the run was clean).
    std::string Problems() const;
    Kestrel::CoveRun::LevelsDatabase& Database() { return database_; }
    const std::filesystem::path& DataDir() const { return dir_.Path(); }

    // Declared in this order: the tween manager outlives the world (components' last hooks may
    // still touch tweens), the physics goes before the world's objects.
    Platform::TemplateCore::TweenManager tweens;
    Platform::Engine::World world;
    Platform::Physics::PhysicsWorld physics{world};
    std::vector<nlohmann::ordered_json> journal;

    Platform::Render::Camera* camera = nullptr;
    Kestrel::CoveRun::LevelController* level = nullptr;
    Kestrel::CoveRun::GameController* game = nullptr;
    Platform::TemplateCore::StoreController* store = nullptr;
    Platform::TemplateCore::CurrenciesController* currencies = nullptr;
    Platform::TemplateCore::UIController* ui = nullptr;
    Brio::HubloDataManager* hub = nullptr;

private:
    void MakePools();
    void BuildScene();
    void SetUpByHand();

    Platform::Engine::Journal::Sink previousSink_;
    Platform::Engine::Journal::Clock previousClock_;
};

}  // namespace App
