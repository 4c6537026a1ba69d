// A small version of the game scene for gameplay tests and benchmarks: a world with real
// physics and tweens, the game's templates and pools, the camera over the sea, the ground, the
// controllers holder (GameController, LevelController, currencies, skins store with the Boats
// tab) with a levels database, the five game pages and the store page under a page manager, and
// a save store in a temporary directory. It also records the journal so stories can check what
// the game reported. Free of gtest so the benchmarks can build it too.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "App/GameTemplates.h"
#include "BoatBehaviour.h"
#include "CharacterBehaviour.h"
#include "Controllers/GameController.h"
#include "Controllers/LevelController.h"
#include "GameLayers.h"
#include "LevelsSystem/Level.h"
#include "LevelsSystem/LevelsDatabase.h"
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
#include "UI/UIComplete.h"
#include "UI/UIGame.h"
#include "UI/UIGameOver.h"
#include "UI/UIMainMenu.h"
#include "UI/UIPersistent.h"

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

inline constexpr float FRAME = 1.0f / 60.0f;

// --- Level building ----------------------------------------------------------------------

inline CharacterSave Swimmer(Vector3 position, float share = 1.0f) {
    CharacterSave save(ItemSave(Item::Character, position, {}, Vector3::One()), 1);
    save.SetWaitingPercentage(share);
    return save;
}

inline ItemSave Coin(Vector3 position) { return ItemSave(Item::Coin, position, {}, Vector3::One()); }
inline ItemSave Rock(Vector3 position) { return ItemSave(Item::Rock, position, {}, Vector3::One()); }

inline MovingObstacleSave LinearObstacle(Vector3 from, Vector3 to, float speed = 15.0f, bool looped = true) {
    MovingObstacleSave save;
    save.type = MovingObstacleType::Linear;
    save.movementSpeed = speed;
    save.linearMovementStartPosition = from;
    save.linearMovementFinishPosition = to;
    save.loopedMovement = looped;
    return save;
}

inline MovingObstacleSave CircleObstacle(Vector3 center, float radius, float speed = 15.0f) {
    MovingObstacleSave save;
    save.type = MovingObstacleType::Circle;
    save.movementSpeed = speed;
    save.circlarMovementCenter = center;
    save.circlarMovementRadius = radius;
    return save;
}

struct LevelSpec {
    Vector3 start{0.0f, 0.0f, -6.0f};
    std::vector<CharacterSave> swimmers;
    std::vector<MovingObstacleSave> obstacles;
    std::vector<ItemSave> items;
    float maxWaitingDuration = Level::DEFAULT_MAX_WAITING_DURATION;
};

inline Level MakeLevel(const LevelSpec& s) {
    return Level(s.items, s.start, s.swimmers, s.obstacles, {}, {}, s.maxWaitingDuration);
}

// One swimmer straight ahead of the start with two coins on the way: a straight route from the
// start through the swimmer wins it with three stars.
inline Level StraightLevel() {
    LevelSpec s;
    s.swimmers = {Swimmer({0.0f, 0.0f, -1.5f})};
    s.items = {Coin({0.0f, 0.0f, -4.5f}), Coin({0.0f, 0.0f, -3.5f})};
    return MakeLevel(s);
}

inline std::vector<LevelItem> TemplateTable() {
    return {LevelItem(Item::StartPoint, App::START_POINT_TEMPLATE), LevelItem(Item::Character, App::CHARACTER_TEMPLATE),
            LevelItem(Item::Coin, App::COIN_TEMPLATE), LevelItem(Item::MovingObstacle, App::MOVING_OBSTACLE_TEMPLATE),
            LevelItem(Item::Rock, App::ROCK_TEMPLATE)};
}

// A route from `from` to `to` with points every `spacing` world units (both ends included).
inline std::vector<Vector3> Line(Vector3 from, Vector3 to, float spacing = 1.0f) {
    const float length = Vector3::Distance(from, to);
    const int steps = std::max(1, static_cast<int>(std::ceil(length / spacing)));
    std::vector<Vector3> points;
    for (int i = 0; i <= steps; ++i) points.push_back(Vector3::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
    return points;
}

// --- The scene ---------------------------------------------------------------------------

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("coverun-game-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct GameTestOptions {
    std::vector<Level> levels = {StraightLevel()};
    int levelIndex = 0;              // the saved level number before the game starts
    bool withGameController = true;  // false: the level controller alone, initialised by hand
    bool withHub = false;            // a HubloDataManager for the two-minute events
    bool initLevelController = true; // without a game controller: call LevelController::Init
    int characterPoolSize = 3;
    int obstaclePoolSize = 2;
};

class GameTestWorld {
    // Puts the process-wide state back once everything else is gone.
    struct GlobalsGuard {
        GlobalsGuard() = default;
        GlobalsGuard(const GlobalsGuard&) = delete;
        GlobalsGuard& operator=(const GlobalsGuard&) = delete;
        ~GlobalsGuard() {
            Platform::TemplateCore::SaveController::ResetForTests();
            Platform::Application::Paths::SetDataDir({});
            Platform::Engine::Input::Reset();
        }
    } guard_;
    // Next, so they outlive the world: its last hooks may still read them.
    TempDir dir_;
    GameTestOptions options_;
    LevelsDatabase database_;

public:
    Platform::Engine::LogCapture log;

    explicit GameTestWorld(GameTestOptions options = {})
        : options_(std::move(options)), database_(options_.levels, TemplateTable()) {
        Platform::Engine::Input::Reset();
        Platform::Engine::Random::Seed(7);
        Platform::Application::Paths::SetDataDir(dir_.Path());
        Platform::TemplateCore::SaveController::ResetForTests(dir_.Path());
        Platform::TemplateCore::SaveController::GetSaveObject<Platform::TemplateCore::SaveInt>(GameController::LEVEL_NUMBER_SAVE)
            .Value = options_.levelIndex;
        Platform::Engine::Journal::SetSink([this](const nlohmann::ordered_json& line) { journal.push_back(line); });
        Platform::Engine::Journal::SetClock([this] { return world.TimeSeconds(); }, [this] { return world.FrameCount(); });

        world.AddSystem(&tweens);
        App::RegisterGameTemplates();
        MakePools();
        BuildScene();
        if (options_.withGameController) {
            Step();  // the scene starts: the game controller initialises and loads the level
        } else {
            SetUpByHand();
        }
    }

    ~GameTestWorld() {
        Platform::Engine::Journal::SetSink({});
        Platform::Engine::Journal::SetClock([] { return 0.0; }, [] { return 0LL; });
        if (LevelsDatabase::instance == &database_) LevelsDatabase::instance = nullptr;
    }

    GameTestWorld(const GameTestWorld&) = delete;
    GameTestWorld& operator=(const GameTestWorld&) = delete;

    // --- Running ------------------------------------------------------------------------

    void Step(int frames = 1, float dt = FRAME) {
        for (int i = 0; i < frames; ++i) {
            Platform::Engine::Input::BeginFrame();
            world.Frame(dt);
        }
    }
    void Run(float seconds, float dt = FRAME) { Step(static_cast<int>(std::ceil(seconds / dt - 1e-4f)), dt); }
    // Steps until `done` holds or `maxSeconds` have passed; true when it held.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds, float dt = FRAME) {
        const int frames = static_cast<int>(std::ceil(maxSeconds / dt));
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step(1, dt);
        }
        return done();
    }

    // Tap-to-play on the main menu.
    void TapToPlay() {
        if (auto* menu = Platform::TemplateCore::UIController::GetPage<Kestrel::UIMainMenu>()) menu->TapToPlay();
    }
    // Tap-to-play, then the route as if drawn (the level checker's way in).
    void PlayRoute(const std::vector<Vector3>& route) {
        TapToPlay();
        Step();
        level->SubmitRoute(route);
    }

    // --- The finger ---------------------------------------------------------------------

    Vector2 ScreenOf(Vector3 worldPoint) const {
        const Vector3 s = camera->WorldToScreenPoint(worldPoint);
        return {s.x, s.y};
    }
    void Down(Vector3 at) {
        Platform::Engine::Input::QueueDown(ScreenOf(at));
        Step();
    }
    void Move(Vector3 to) {
        Platform::Engine::Input::QueueMove(ScreenOf(to));
        Step();
    }
    void Up(Vector3 at) {
        Platform::Engine::Input::QueueUp(ScreenOf(at));
        Step();
    }
    // Down on `points[0]`, a move to each next point (one per frame), up on the last.
    void Drag(const std::vector<Vector3>& points) {
        Down(points.front());
        for (std::size_t i = 1; i < points.size(); ++i) Move(points[i]);
        Up(points.back());
    }

    // --- Looking ------------------------------------------------------------------------

    LevelController& Level() const { return *level; }
    GameController* Game() const { return game; }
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
    int CountEvents(const std::string& event) const {
        int n = 0;
        for (const auto& line : journal) n += line.value("event", "") == event ? 1 : 0;
        return n;
    }
    const nlohmann::ordered_json* LastEvent(const std::string& event) const {
        for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
            if (it->value("event", "") == event) return &*it;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> Active() const {
        return world.FindObjectsOfType<T>(false);
    }
    // Every warning and error logged so far, one per line ("" when the run was clean).
    std::string Problems() const {
        std::string out;
        for (const auto& e : log.Entries()) {
            if (e.level != Platform::Engine::LogLevel::Info) out += std::string(Platform::Engine::ToString(e.level)) + ": " + e.text + "\n";
        }
        return out;
    }
    LevelsDatabase& Database() { return database_; }
    const std::filesystem::path& DataDir() const { return dir_.Path(); }

    // Declared in this order: the tween manager outlives the world (components' last hooks may
    // still touch tweens), the physics goes before the world's objects.
    Platform::TemplateCore::TweenManager tweens;
    Platform::Engine::World world;
    Platform::Physics::PhysicsWorld physics{world};
    std::vector<nlohmann::ordered_json> journal;

    Platform::Render::Camera* camera = nullptr;
    LevelController* level = nullptr;
    GameController* game = nullptr;
    Platform::TemplateCore::StoreController* store = nullptr;
    Platform::TemplateCore::CurrenciesController* currencies = nullptr;
    Platform::TemplateCore::UIController* ui = nullptr;
    Brio::HubloDataManager* hub = nullptr;

private:
    void MakePools() {
        using Platform::TemplateCore::PoolManager;
        // The editor's pools; the placed item kinds' pools come from LevelController::Init.
        PoolManager::AddPool({"CoinPickUpParticle", App::COIN_PICK_UP_PARTICLE_TEMPLATE, 3, true, nullptr});
        PoolManager::AddPool({"StartPoint", App::START_POINT_TEMPLATE, 1, true, nullptr});
        PoolManager::AddPool({"Character", App::CHARACTER_TEMPLATE, options_.characterPoolSize, true, nullptr});
        PoolManager::AddPool({"PathTrail", App::PATH_TRAIL_TEMPLATE, 2, true, nullptr});
        PoolManager::AddPool({"MovingObstacle", App::MOVING_OBSTACLE_TEMPLATE, options_.obstaclePoolSize, true, nullptr});
        PoolManager::AddPool({"MovingObstaclePathRenderer", App::MOVING_OBSTACLE_PATH_RENDERER_TEMPLATE,
                              options_.obstaclePoolSize, true, nullptr});
    }

    template <class Page>
    static void AddPage(GameObject* parent, const std::string& name) {
        GameObject* go = GameObject::Create(name, parent);
        go->AddComponent<Platform::UI::Canvas>();
        go->AddComponent<Platform::UI::GraphicRaycaster>();
        go->AddComponent<Page>();
    }

    void BuildScene() {
        world.BeginBuild();

        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetPosition({0.0f, 30.0f, 0.0f});
        camera = cam->AddComponent<Platform::Render::Camera>();
        camera->SetOrthographicSize(9.6f);
        camera->SetScreenSize({540.0f, 960.0f});

        Platform::Engine::ObjectTemplates::Instantiate(App::GROUND_TEMPLATE);

        if (options_.withHub) hub = GameObject::Create("HubloDataManager")->AddComponent<Brio::HubloDataManager>();

        GameObject* pages = GameObject::Create("UI");
        ui = pages->AddComponent<Platform::TemplateCore::UIController>();
        AddPage<Kestrel::CoveRun::UIPersistent>(pages, "UIPersistent");
        AddPage<Kestrel::UIMainMenu>(pages, "UIMainMenu");
        AddPage<Kestrel::UIGame>(pages, "UIGame");
        AddPage<Kestrel::UIComplete>(pages, "UIComplete");
        AddPage<Kestrel::UIGameOver>(pages, "UIGameOver");
        AddPage<Platform::TemplateCore::UIStore>(pages, "UIStore");

        GameObject* holder = GameObject::Create("Scripts Holder");
        level = holder->AddComponent<LevelController>();
        level->cameraRef = camera;
        level->touchLayer = Kestrel::CoveRun::GameLayers::TouchMask();
        level->boatLayer = Kestrel::CoveRun::GameLayers::BoatMask();
        level->startPointLayer = Kestrel::CoveRun::GameLayers::StartPointMask();
        currencies = holder->AddComponent<Platform::TemplateCore::CurrenciesController>();
        store = holder->AddComponent<Platform::TemplateCore::StoreController>();
        store->SetTabs({App::BoatsTab()});
        if (options_.withGameController) {
            game = holder->AddComponent<GameController>();
            game->levelsDatabase = &database_;
            game->uiController = ui;
        }

        world.EndBuild();
    }

    // The order the game controller's start would follow, without loading a level.
    void SetUpByHand() {
        Platform::TemplateCore::SaveController::Init(false, false, -1);
        ui->Init();
        currencies->Init();
        ui->InitPages();
        store->Init();
        database_.Init();
        if (options_.initLevelController) level->Init();
        Step();
    }
};

}  // namespace CoveRunTesting
