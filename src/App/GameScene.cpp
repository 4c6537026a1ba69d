#include "App/GameScene.h"

#include "App/UiBuilder.h"
#include "Brio/Scripts/AdsManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Controllers/GameController.h"
#include "Controllers/LevelController.h"
#include "GameLayers.h"
#include "Kestrel Core/Modules/Initialiser/Scripts/Initialiser.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Platform/Engine/World.h"
#include "Platform/Physics/BoxCollider.h"
#include "Platform/Render/Camera.h"
#include "Platform/TemplateCore/CurrenciesController.h"
#include "Platform/TemplateCore/LoadingScreen.h"
#include "Platform/TemplateCore/PoolManager.h"
#include "Platform/TemplateCore/StoreController.h"
#include "Platform/TemplateCore/UIController.h"
#include "Platform/TemplateCore/UIStore.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Text.h"
#include "UI/UIComplete.h"
#include "UI/UIGame.h"
#include "UI/UIGameOver.h"
#include "UI/UIMainMenu.h"
#include "UI/UIPersistent.h"

namespace App {

using namespace Platform;
using Engine::Color;
using Engine::GameObject;
using Engine::Vector3;
using UiBuilder::Anchor;

namespace {

// Colours of the interface; the sea and the art take theirs from the palette.
constexpr Color kPanel{0.10f, 0.22f, 0.36f, 0.92f};
constexpr Color kGreen{0.24f, 0.78f, 0.42f, 1.0f};
constexpr Color kOrange{1.0f, 0.62f, 0.18f, 1.0f};
constexpr Color kBlue{0.22f, 0.55f, 0.95f, 1.0f};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kShade{0.02f, 0.08f, 0.16f, 0.55f};

void RegisterManagerTemplates() {
    Engine::ObjectTemplates::Register("AdsManager", [] {
        GameObject* go = GameObject::Create("AdsManager");
        go->AddComponent<Brio::AdsManager>();
        return go;
    });
    Engine::ObjectTemplates::Register("HubloDataManager", [] {
        GameObject* go = GameObject::Create("HubloDataManager");
        go->AddComponent<Brio::HubloDataManager>();
        return go;
    });
}

void BuildStartupScene() {
    GameObject* loading = GameObject::Create("LoadingScreen");
    loading->AddComponent<TemplateCore::LoadingScreen>();
    GameObject* init = GameObject::Create("Initialiser");
    init->AddComponent<Kestrel::Initialiser>()->gameSceneName = GameScene::GAME_SCENE;
}

void AddPool(const char* name, const char* objectTemplate, int size) {
    if (!TemplateCore::PoolManager::HasPool(name)) TemplateCore::PoolManager::AddPool({name, objectTemplate, size, true, nullptr});
}

GameObject* BuildPages(GameObject* uiRoot) {
    using namespace Kestrel;
    // Heads-up display: level label at the top, the coin balance at the top right.
    GameObject* hud = UiBuilder::Page("UIPersistent", uiRoot, 10);
    auto* persistent = hud->AddComponent<CoveRun::UIPersistent>();
    persistent->levelText = UiBuilder::Label("LevelText", hud, Anchor::At(0.5f, 1.0f), {0, -150}, {600, 110}, "LEVEL 1", 76, kWhite);
    GameObject* coins = UiBuilder::Panel("CoinsPanel", hud, Anchor::At(1.0f, 1.0f), {-190, -150}, {300, 100}, kShade);
    UiBuilder::Label("CoinsAmount", coins, Anchor::Fill(), {20, 0}, {-40, 0}, "0", 56, kWhite);
    persistent->coinsPanel = coins;

    // Main menu: the whole screen is the tap-to-play surface.
    GameObject* menu = UiBuilder::Page("UIMainMenu", uiRoot, 20);
    auto* mainMenu = menu->AddComponent<UIMainMenu>();
    Engine::Handle<UIMainMenu> menuHandle(mainMenu);
    auto* tap = UiBuilder::MakeButton("TapToPlayButton", menu, Anchor::Fill(), {0, 0}, {0, 0}, {0, 0, 0, 0.0f}, "", [menuHandle] {
        if (menuHandle) menuHandle->TapToPlay();
    });
    tap->transition = UI::Button::Transition::None;
    UiBuilder::Label("TapToPlayText", menu, Anchor::At(0.5f, 0.22f), {0, 0}, {900, 140}, "TAP TO PLAY", 96, kWhite);

    // Game page: undo at the bottom left.
    GameObject* game = UiBuilder::Page("UIGame", uiRoot, 30);
    game->AddComponent<UIGame>();
    UiBuilder::MakeButton("UndoButton", game, Anchor::At(0.0f, 0.0f), {150, 330}, {200, 140}, kBlue, "UNDO", [] {
        if (auto* lc = CoveRun::LevelController::Instance()) lc->Undo();
    });

    // Level complete.
    GameObject* complete = UiBuilder::Page("UIComplete", uiRoot, 40);
    auto* completePage = complete->AddComponent<UIComplete>();
    Engine::Handle<UIComplete> completeHandle(completePage);
    UiBuilder::Panel("Backdrop", complete, Anchor::Fill(), {0, 0}, {0, 0}, kShade, "Solid");
    GameObject* panel = UiBuilder::Panel("CompleteContent", complete, Anchor::Center(), {0, 100}, {860, 900}, kPanel);
    UiBuilder::Label("CompleteTitle", panel, Anchor::At(0.5f, 1.0f), {0, -120}, {800, 130}, "LEVEL COMPLETE!", 84, kWhite);
    UiBuilder::MakeButton("ContinueButton", panel, Anchor::At(0.5f, 0.0f), {0, 150}, {520, 150}, kGreen, "CONTINUE", [completeHandle] {
        if (completeHandle) completeHandle->OnContinueButtonPressed();
    });
    UiBuilder::MakeButton("ReplayButton", panel, Anchor::At(0.5f, 0.0f), {0, 330}, {360, 120}, kBlue, "REPLAY", [completeHandle] {
        if (completeHandle) completeHandle->OnReplayButtonPressed();
    });

    // Game over.
    GameObject* over = UiBuilder::Page("UIGameOver", uiRoot, 40);
    auto* overPage = over->AddComponent<UIGameOver>();
    Engine::Handle<UIGameOver> overHandle(overPage);
    UiBuilder::Panel("Backdrop", over, Anchor::Fill(), {0, 0}, {0, 0}, kShade, "Solid");
    GameObject* overPanel = UiBuilder::Panel("GameOverContent", over, Anchor::Center(), {0, 100}, {860, 800}, kPanel);
    UiBuilder::Label("GameOverTitle", overPanel, Anchor::At(0.5f, 1.0f), {0, -120}, {800, 130}, "LEVEL FAILED", 84, kWhite);
    UiBuilder::MakeButton("RetryButton", overPanel, Anchor::At(0.5f, 0.0f), {0, 150}, {520, 150}, kOrange, "TRY AGAIN", [overHandle] {
        if (overHandle) overHandle->OnRetryButtonPressed();
    });

    // The skins store's page.
    GameObject* store = UiBuilder::Page("UIStore", uiRoot, 50);
    store->AddComponent<TemplateCore::UIStore>();
    return uiRoot;
}

}  // namespace

void GameScene::Register(Kestrel::CoveRun::LevelsDatabase* database) {
    RegisterManagerTemplates();
    Engine::World& world = Engine::World::Current();
    world.Scenes().Register(STARTUP_SCENE, [] { BuildStartupScene(); });
    world.Scenes().Register(GAME_SCENE, [database] { BuildGameScene(database); });
}

void GameScene::BuildGameScene(Kestrel::CoveRun::LevelsDatabase* database) {
    using namespace Kestrel::CoveRun;
    GameLayers::RegisterLayerNames();

    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->GetTransform().SetPosition({0, CAMERA_HEIGHT, 0});
    auto* camera = cameraObject->AddComponent<Render::Camera>();
    camera->SetOrthographicSize(CAMERA_ORTHOGRAPHIC_SIZE);
    camera->SetScreenSize(UI::Canvas::ViewportSize());

    // The sea: what the finger draws on.
    GameObject* sea = GameObject::Create("Sea");
    sea->SetTag(GameLayers::GROUND_TAG);
    sea->SetLayer(GameLayers::TOUCH);
    auto* seaCollider = sea->AddComponent<Physics::BoxCollider>();
    seaCollider->SetCenter({0, -0.5f, 0});
    seaCollider->SetSize({200, 1, 200});

    AddPool("StartPoint", "StartPoint", 1);
    AddPool("Character", "Character", 10);
    AddPool("PathTrail", "PathTrail", 2);
    AddPool("MovingObstacle", "MovingObstacle", 4);
    AddPool("MovingObstaclePathRenderer", "MovingObstaclePathRenderer", 4);
    AddPool("CoinPickUpParticle", "CoinPickUpParticle", 6);

    GameObject* ui = GameObject::Create("UI");
    auto* uiController = ui->AddComponent<TemplateCore::UIController>();
    BuildPages(ui);

    GameObject* holder = GameObject::Create("Scripts Holder");
    auto* game = holder->AddComponent<GameController>();
    game->levelsDatabase = database;
    game->uiController = uiController;
    auto* level = holder->AddComponent<LevelController>();
    level->cameraRef = camera;
    level->touchLayer = GameLayers::TouchMask();
    level->boatLayer = GameLayers::BoatMask();
    level->startPointLayer = GameLayers::StartPointMask();
    holder->AddComponent<TemplateCore::CurrenciesController>();
    auto* store = holder->AddComponent<TemplateCore::StoreController>();
    store->SetTabs({{TemplateCore::StoreTab::Boats,
                     {{0, "Classic", "Boat", 0, true}, {1, "Coral", "BoatRed", 150, false}, {2, "Sunny", "BoatYellow", 300, false}}}});
}

}  // namespace App
