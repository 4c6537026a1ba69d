#include "App/GameApp.h"

#include <chrono>
#include <filesystem>

#include "App/GameScene.h"
#include "App/GameTemplates.h"
#include "LevelsSystem/LevelsFile.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/Paths.h"
#include "Platform/Audio/AudioDevice.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Random.h"
#include "Platform/Engine/World.h"
#include "Platform/Physics/PhysicsWorld.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/TemplateCore/AudioController.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/SaveInt.h"
#include "Platform/TemplateCore/TweenManager.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"

namespace App {

using Platform::Engine::Log;

GameApp::GameApp(Options options) : options_(std::move(options)) {}

GameApp::~GameApp() {
    Shutdown();
    // Objects go before the systems they are registered with.
    world_.reset();
    physics_.reset();
    tweens_.reset();
}

bool GameApp::Fail(std::string reason) {
    failure_ = std::move(reason);
    Log::Error(failure_);
    return false;
}

bool GameApp::Start() {
    namespace fs = std::filesystem;
    using namespace Platform;

    if (!options_.dataDir.empty()) Application::Paths::SetDataDir(options_.dataDir);
    const fs::path dataDir = Application::Paths::DataDir();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!fs::is_directory(dataDir)) return Fail("Cannot use the data directory " + dataDir.string());
    Log::SetFile(dataDir / "coverun.log");
    Prefs::Prefs::Open(dataDir);

    Application::BuildSettings::Load();
    if (!options_.settings.empty()) Application::BuildSettings::ApplyOverlay(options_.settings);
    Application::BuildSettings::ApplyEnvironment();

    const unsigned long long seed =
        options_.seed ? *options_.seed
                      : static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    Engine::Random::Seed(seed);

    // The game refuses to start on a levels file it cannot trust, rather than failing later.
    const std::string levelsPath = options_.levels.empty() ? Kestrel::CoveRun::LevelsFile::DefaultPath().string() : options_.levels;
    auto levels = Kestrel::CoveRun::LevelsFile::Load(levelsPath);
    if (!levels.Ok()) return Fail("The game cannot start: " + levels.error);
    database_ = std::move(*levels.database);

    world_ = std::make_unique<Engine::World>();
    tweens_ = std::make_unique<TemplateCore::TweenManager>();
    world_->AddSystem(tweens_.get());
    physics_ = std::make_unique<Physics::PhysicsWorld>(*world_);
    UI::EventSystem::Install(*world_);
    UI::Canvas::SetViewportSize(static_cast<float>(options_.width), static_cast<float>(options_.height));

    TemplateCore::AudioController::Init(Audio::AudioDevice::Open(options_.headless ? Audio::AudioDevice::Output::Silent : Audio::AudioDevice::Output::Speakers));

    Engine::Input::Reset();
    RegisterGameTemplates();
    GameScene::Register(&database_);

    if (options_.level) {
        // As the developer jumps do: the number changes in memory and is written with the next save.
        TemplateCore::SaveController::Init(false, false, -1);
        TemplateCore::SaveController::GetSaveObject<TemplateCore::SaveInt>("Level Number").Value = *options_.level;
    }
    world_->Scenes().LoadSceneNow(GameScene::STARTUP_SCENE);
    return true;
}

void GameApp::Frame(float deltaSeconds) {
    Platform::Engine::Input::BeginFrame();
    world_->Frame(deltaSeconds);
}

bool GameApp::QuitRequested() const { return world_ && world_->QuitRequested(); }

void GameApp::Shutdown() {
    if (shutDown_ || !world_) return;
    shutDown_ = true;
    world_->PostQuit();
    world_->DeliverApplicationEvents();
    Platform::TemplateCore::SaveController::Save();
    Platform::Prefs::Prefs::Save();
}

}  // namespace App
