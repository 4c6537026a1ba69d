/*
 * Assembles a complete game scene without a window and drives it frame by frame with simulated
 * input. The constructor redirects process-wide state (input, random seed, data directory, saves,
 * journal) to this scene, then registers templates, makes pools and builds the objects. After that
 * either the game controller starts the game on the first frame, or the controllers are
 * initialised by hand. Time advances only through Step, which the other driving methods use, and
 * the journal and log entries collected on the way can be queried afterwards.
 */
#include "App/SimulationScene.h"

#include <unistd.h>

#include <cmath>
#include <random>

#include "App/GameScene.h"
#include "App/GameTemplates.h"
#include "Game/Scripts/GameLayers.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Platform/Engine/Random.h"
#include "Platform/Engine/Transform.h"
#include "Platform/TemplateCore/PoolManager.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/SaveInt.h"
#include "Platform/TemplateCore/UIStore.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/GraphicRaycaster.h"
#include "Game/Scripts/UI/UIComplete.h"
#include "Game/Scripts/UI/UIGame.h"
#include "Game/Scripts/UI/UIGameOver.h"
#include "Game/Scripts/UI/UIMainMenu.h"
#include "Game/Scripts/UI/UIPersistent.h"

namespace App {

using Kestrel::CharacterSave;
using Kestrel::Item;
using Kestrel::ItemSave;
using Kestrel::LevelItem;
using Kestrel::CoveRun::GameController;
using Kestrel::CoveRun::Level;
using Platform::Engine::GameObject;
using Platform::Engine::Vector2;
using Platform::Engine::Vector3;

namespace {

// One swimmer straight ahead of the start: what plays when no level was given.
Level TrainingLevel() {
    CharacterSave swimmer(ItemSave(Item::Character, {0.0f, 0.0f, -1.5f}, {}, Vector3::One()), 1);
    return Level({}, {0.0f, 0.0f, -6.0f}, {swimmer}, {}, {}, {}, Level::DEFAULT_MAX_WAITING_DURATION);
}

// Runs before the options are stored, so the database built from them gets at least one level.
SimulationOptions WithLevels(SimulationOptions options) {
    if (options.levels.empty()) options.levels = {TrainingLevel()};
    return options;
}

template <class Page>
void AddPage(GameObject* parent, const std::string& name) {
    // The canvas and raycaster are added ahead of the page component, so they are already on the
    // object when the page is added.
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<Platform::UI::Canvas>();
    go->AddComponent<Platform::UI::GraphicRaycaster>();
    go->AddComponent<Page>();
}

}  // namespace

// Ties each placeable item kind to the template it is made from; the level database receives this
// table together with the levels.
std::vector<LevelItem> GameTemplateTable() {
    return {LevelItem(Item::StartPoint, START_POINT_TEMPLATE), LevelItem(Item::Character, CHARACTER_TEMPLATE),
            LevelItem(Item::Coin, COIN_TEMPLATE), LevelItem(Item::MovingObstacle, MOVING_OBSTACLE_TEMPLATE),
            LevelItem(Item::Rock, ROCK_TEMPLATE)};
}

ScratchDir::ScratchDir(const std::string& prefix) {
    std::random_device rd;
    // The process id and two random numbers keep apart the directories of scenes that run at the
    // same time, in one process or in several.
    path_ = std::filesystem::temp_directory_path() /
            (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    // The error code form does not throw on a file system error, which matters in a destructor; a
    // failed removal is ignored.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// Undoes the process-wide settings made for the scene, so the next user of the save controller,
// data directory and input does not inherit them. It is a guard object, so this happens through
// its destruction and not through a call in the scene's own destructor.
SimulationScene::GlobalsGuard::~GlobalsGuard() {
    Platform::TemplateCore::SaveController::ResetForTests();
    Platform::Application::Paths::SetDataDir({});
    Platform::Engine::Input::Reset();
}

SimulationScene::SimulationScene(SimulationOptions options)
    : options_(WithLevels(std::move(options))), database_(options_.levels, GameTemplateTable()), log(options_.quietLog) {
    Platform::Engine::Input::Reset();
    // A fixed seed makes runs with the same options draw the same random numbers.
    Platform::Engine::Random::Seed(7);
    Platform::Application::Paths::SetDataDir(dir_.Path());
    Platform::TemplateCore::SaveController::ResetForTests(dir_.Path());
    // The level number is written into the save before any controller exists, so the game
    // controller finds it there when it starts.
    Platform::TemplateCore::SaveController::GetSaveObject<Platform::TemplateCore::SaveInt>(GameController::LEVEL_NUMBER_SAVE)
        .Value = options_.levelIndex;
    // The scene records for itself; whoever recorded before (the editor's journal around a
    // play-test) gets the sink back when it ends.
    previousSink_ = Platform::Engine::Journal::SetSink([this](const nlohmann::ordered_json& line) { journal.push_back(line); });
    // Journal times and frame numbers now come from this scene's world. The former clock is kept
    // for the destructor to put back.
    previousClock_ = Platform::Engine::Journal::SetClock([this] { return world.TimeSeconds(); }, [this] { return world.FrameCount(); });

    world.AddSystem(&tweens);
    // Templates come first: the pools refer to them by name and BuildScene instantiates the ground
    // from one.
    RegisterGameTemplates();
    MakePools();
    BuildScene();
    if (options_.withGameController) {
        Step();  // the scene starts: the game controller initialises and loads the level
    } else {
        SetUpByHand();
    }
}

SimulationScene::~SimulationScene() {
    // The sink and clock set in the constructor capture `this`, so they must be replaced before
    // the members they use are destroyed.
    Platform::Engine::Journal::SetSink(std::move(previousSink_));
    Platform::Engine::Journal::SetClock(std::move(previousClock_.seconds), std::move(previousClock_.frame));
    // The database is a member, so the global pointer would dangle after this. It is cleared only
    // while it still points here, which leaves another scene's database in place.
    if (Kestrel::CoveRun::LevelsDatabase::instance == &database_) Kestrel::CoveRun::LevelsDatabase::instance = nullptr;
}

// Each pass opens an input frame and then runs the world, so input queued before the call belongs
// to the first of the frames.
void SimulationScene::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
        Platform::Engine::Input::BeginFrame();
        world.Frame(dt);
    }
}

// Rounds up to whole frames, but the small subtraction keeps float error from adding one: a
// quotient of 50.00001 still gives 50 frames, while 50.5 gives 51.
void SimulationScene::Run(float seconds, float dt) { Step(static_cast<int>(std::ceil(seconds / dt - 1e-4f)), dt); }

// The condition is tested before each frame and once more after the last, so a condition that
// already holds runs no frame and one met by the final frame still counts. On a timeout the result
// is false.
bool SimulationScene::RunUntil(const std::function<bool()>& done, float maxSeconds, float dt) {
    const int frames = static_cast<int>(std::ceil(maxSeconds / dt));
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        Step(1, dt);
    }
    return done();
}

// Calls the menu page directly instead of sending pointer input; without such a page nothing
// happens.
void SimulationScene::TapToPlay() {
    if (auto* menu = Platform::TemplateCore::UIController::GetPage<Kestrel::UIMainMenu>()) menu->TapToPlay();
}

void SimulationScene::PlayRoute(const std::vector<Vector3>& route) {
    TapToPlay();
    // One frame passes between leaving the menu and submitting the route. No frame is run after
    // the submission, so the caller must step the scene to see the route play.
    Step();
    level->SubmitRoute(route);
}

Vector2 SimulationScene::ScreenOf(Vector3 worldPoint) const {
    const Vector3 s = camera->WorldToScreenPoint(worldPoint);
    return {s.x, s.y};
}

// Like Move and Up, queues one pointer event and runs one frame, so the game handles each stage of
// a gesture in a frame of its own.
void SimulationScene::Down(Vector3 at) {
    Platform::Engine::Input::QueueDown(ScreenOf(at));
    Step();
}

void SimulationScene::Move(Vector3 to) {
    Platform::Engine::Input::QueueMove(ScreenOf(to));
    Step();
}

void SimulationScene::Up(Vector3 at) {
    Platform::Engine::Input::QueueUp(ScreenOf(at));
    Step();
}

// Three points take four frames: a press at the first, a move to each of the other two, and a
// release at the last. The list must not be empty.
void SimulationScene::Drag(const std::vector<Vector3>& points) {
    Down(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) Move(points[i]);
    Up(points.back());
}

int SimulationScene::CountEvents(const std::string& event) const {
    int n = 0;
    // A line without an "event" member reads as an empty string and so does not match a real event
    // name.
    for (const auto& line : journal) n += line.value("event", "") == event ? 1 : 0;
    return n;
}

// Searches from the newest line back. The result points into the journal and is not a copy; it is
// null when no such event was recorded.
const nlohmann::ordered_json* SimulationScene::LastEvent(const std::string& event) const {
    for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
        if (it->value("event", "") == event) return &*it;
    }
    return nullptr;
}

// Joins the log entries above or beside Info level, one per line, so an empty result means that
// nothing but information was logged.
std::string SimulationScene::Problems() const {
    std::string out;
    for (const auto& e : log.Entries()) {
        if (e.level != Platform::Engine::LogLevel::Info) out += std::string(Platform::Engine::ToString(e.level)) + ": " + e.text + "\n";
    }
    return out;
}

void SimulationScene::MakePools() {
    using Platform::TemplateCore::PoolManager;
    // The scene's own pools; the placed item kinds' pools come from LevelController::Init.
    PoolManager::AddPool({"CoinPickUpParticle", COIN_PICK_UP_PARTICLE_TEMPLATE, 3, true, nullptr});
    PoolManager::AddPool({"StartPoint", START_POINT_TEMPLATE, 1, true, nullptr});
    PoolManager::AddPool({"Character", CHARACTER_TEMPLATE, options_.characterPoolSize, true, nullptr});
    PoolManager::AddPool({"PathTrail", PATH_TRAIL_TEMPLATE, 2, true, nullptr});
    PoolManager::AddPool({"MovingObstacle", MOVING_OBSTACLE_TEMPLATE, options_.obstaclePoolSize, true, nullptr});
    PoolManager::AddPool({"MovingObstaclePathRenderer", MOVING_OBSTACLE_PATH_RENDERER_TEMPLATE, options_.obstaclePoolSize,
                          true, nullptr});
}

void SimulationScene::BuildScene() {
    // All objects below are created and wired between BeginBuild and EndBuild, so references such
    // as the level's camera and the game's database are set before the first frame runs.
    world.BeginBuild();

    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    // The camera sits 30 units above the origin. Its size and screen size are set here because
    // ScreenOf relies on it to turn world points into pixels.
    cam->GetTransform().SetPosition({0.0f, 30.0f, 0.0f});
    camera = cam->AddComponent<Platform::Render::Camera>();
    camera->SetOrthographicSize(9.6f);
    camera->SetScreenSize(options_.screenSize);

    Platform::Engine::ObjectTemplates::Instantiate(GROUND_TEMPLATE);

    if (options_.withHub) hub = GameObject::Create("HubloDataManager")->AddComponent<Brio::HubloDataManager>();

    GameObject* pages = GameObject::Create("UI");
    ui = pages->AddComponent<Platform::TemplateCore::UIController>();
    // Either the full game pages are built, or bare objects that carry just a canvas, a raycaster
    // and the page component.
    if (options_.gamePages) {
        GameScene::BuildPages(pages);
    } else {
        AddPage<Kestrel::CoveRun::UIPersistent>(pages, "UIPersistent");
        AddPage<Kestrel::UIMainMenu>(pages, "UIMainMenu");
        AddPage<Kestrel::UIGame>(pages, "UIGame");
        AddPage<Kestrel::UIComplete>(pages, "UIComplete");
        AddPage<Kestrel::UIGameOver>(pages, "UIGameOver");
        AddPage<Platform::TemplateCore::UIStore>(pages, "UIStore");
    }

    GameObject* holder = GameObject::Create("Scripts Holder");
    level = holder->AddComponent<Kestrel::CoveRun::LevelController>();
    level->cameraRef = camera;
    level->touchLayer = Kestrel::CoveRun::GameLayers::TouchMask();
    level->boatLayer = Kestrel::CoveRun::GameLayers::BoatMask();
    level->startPointLayer = Kestrel::CoveRun::GameLayers::StartPointMask();
    currencies = holder->AddComponent<Platform::TemplateCore::CurrenciesController>();
    store = holder->AddComponent<Platform::TemplateCore::StoreController>();
    store->SetTabs({BoatsTab()});
    // Without this component nothing starts the game on the first frame, which is why the
    // constructor then calls SetUpByHand.
    if (options_.withGameController) {
        game = holder->AddComponent<GameController>();
        game->levelsDatabase = &database_;
        game->uiController = ui;
    }

    world.EndBuild();
}

void SimulationScene::SetUpByHand() {
    // The order the game controller's start would follow, without loading a level.
    Platform::TemplateCore::SaveController::Init(false, false, -1);
    ui->Init();
    currencies->Init();
    ui->InitPages();
    store->Init();
    database_.Init();
    // Optional, so that a caller can initialise the level controller itself; the item pools it
    // makes do not exist until then.
    if (options_.initLevelController) level->Init();
    // Runs one frame, so that both ways of construction end with the scene one frame in.
    Step();
}

}  // namespace App
