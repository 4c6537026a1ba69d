#include "App/GameApp.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "App/GameScene.h"
#include "App/GameTemplates.h"
#include "Kestrel Core/Modules/Initialiser/Scripts/Initialiser.h"
#include "Game/Scripts/LevelsSystem/LevelsFile.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/Paths.h"
#include "Platform/Audio/AudioDevice.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Random.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/RemoteConfig.h"
#include "Platform/Physics/PhysicsWorld.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/TemplateCore/AudioController.h"
#include "Platform/TemplateCore/LoadingScreen.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/SaveInt.h"
#include "Platform/TemplateCore/TweenManager.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/Web/WebClient.h"

namespace App {

using Platform::Engine::Log;

namespace {

// Set while the program's static objects are made, before main: the launch, give or take the
// loader's own work.
const std::chrono::steady_clock::time_point g_launch = std::chrono::steady_clock::now();

double MillisecondsSinceLaunch() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_launch).count();
}

// Where the cold start's time goes, for QA and the start-up benchmark.
void RecordStartup(const char* stage, double workMs) {
    Platform::Engine::Journal::Record("startup", {{"stage", stage}, {"since_launch_ms", MillisecondsSinceLaunch()}, {"work_ms", workMs}});
}

// The signal number that asked to quit, 0 for none. Written only by the handler.
std::atomic<int> g_quitSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnQuitSignal(int signal) {
    if (g_quitSignal.exchange(signal) != 0) {
        // The game did not get to quit after the first one: leave it to the default action.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

}  // namespace

void GameApp::InstallQuitSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A file-size limit must not kill the game mid-save: the write fails with EFBIG instead,
    // which the writers log, and the previous save stays in place.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool GameApp::QuitSignalReceived() { return g_quitSignal.load() != 0; }
int GameApp::QuitSignal() { return g_quitSignal.load(); }
void GameApp::ClearQuitSignalForTests() { g_quitSignal.store(0); }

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
    const auto started = std::chrono::steady_clock::now();
    const bool ok = StartWorld();
    startWorkMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (ok) RecordStartup("app_started", startWorkMs_);
    return ok;
}

bool GameApp::StartWorld() {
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
    // This world's start-up runs in full, whatever an earlier world of the process did.
    Kestrel::Initialiser::ResetStatics();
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
    if (const int signal = g_quitSignal.load(); signal != 0 && !quitSignalHandled_) {
        quitSignalHandled_ = true;
        Log::Info(std::string("Quitting on ") + (signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal") +
                  ": the game is saved first");
        world_->PostQuit();
    }
    if (options_.headless && !options_.realtime && !Kestrel::Initialiser::IsStartInitialized() &&
        Platform::Packages::RemoteConfig::Instance().FetchInFlight()) {
        // The start-up waits for the configuration in real time; an unpaced headless run would
        // race its game clock meanwhile and start the game at a different game time in each
        // run. Frames keep to the clock until the game scene is asked for.
        std::this_thread::sleep_for(std::chrono::duration<float>(deltaSeconds));
    }
    Platform::Engine::Input::BeginFrame();
    const auto frameStart = std::chrono::steady_clock::now();
    world_->Frame(deltaSeconds);
    if (menuReadyRecorded_) return;
    const double frameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart).count();
    // The frames' own work until the menu takes input; the loading screen's waits are the time
    // between them.
    startupFramesWorkMs_ += frameMs;
    using Platform::TemplateCore::LoadingScreen;
    if (!gameReadyRecorded_ && LoadingScreen::IsReadyToHide()) {
        gameReadyRecorded_ = true;
        RecordStartup("game_ready", startWorkMs_ + startupFramesWorkMs_);
    }
    const LoadingScreen* loading = LoadingScreen::Instance();
    if (gameReadyRecorded_ && loading && !loading->IsShown()) {
        menuReadyRecorded_ = true;
        RecordStartup("menu_ready", startWorkMs_ + startupFramesWorkMs_);
    }
}

double GameApp::StartupWorkMs() const { return startWorkMs_ + startupFramesWorkMs_; }

bool GameApp::QuitRequested() const { return world_ && world_->QuitRequested(); }

void GameApp::Shutdown() {
    if (shutDown_ || !world_) return;
    shutDown_ = true;
    world_->PostQuit();
    world_->DeliverApplicationEvents();
    Platform::TemplateCore::SaveController::Save();
    Platform::Prefs::Prefs::Save();
    // Requests still in flight end here, journaled in their place, not after the run's summary.
    if (auto* web = world_->FindService<Platform::Web::WebClient>()) web->AbortAll();
}

}  // namespace App
