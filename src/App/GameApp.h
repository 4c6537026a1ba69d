// The running game, shared by the window and the headless driver: the player's files, the
// levels, the world with its systems and scenes. The drivers feed input and call Frame.
#pragma once

#include <memory>
#include <string>

#include "App/CommandLine.h"
#include "Game/Scripts/LevelsSystem/LevelsDatabase.h"

namespace Platform::Engine {
class World;
}
namespace Platform::Physics {
class PhysicsWorld;
}
namespace Platform::TemplateCore {
class TweenManager;
}

namespace App {

class GameApp {
public:
    explicit GameApp(Options options);
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // Sets everything up and loads the start-up scene. False when the game cannot start
    // (FailureReason says why, and it has been logged).
    bool Start();
    const std::string& FailureReason() const { return failure_; }

    // One frame of `deltaSeconds` real time: queued input is applied, then the world runs.
    void Frame(float deltaSeconds);
    // Also true once a quit signal has been handled by a frame.
    bool QuitRequested() const;
    // The app is going away: components hear of it and the player's data is written.
    void Shutdown();

    Platform::Engine::World& World() { return *world_; }
    const Options& GetOptions() const { return options_; }

    // SIGTERM and SIGINT only set a flag; the next frame logs it and quits the world, whose
    // quit handlers save, and the driver then shuts down as on a closed window. A second signal
    // while that is under way ends the process at once.
    static void InstallQuitSignalHandlers();
    static bool QuitSignalReceived();
    static int QuitSignal();  // the first quit signal received, 0 for none
    static void ClearQuitSignalForTests();

    // Milliseconds of work from Start until the main menu took input (or so far): Start itself
    // plus every frame's own time, without the time between frames. The journal has the
    // milestones as "startup" {stage: app_started / game_ready / menu_ready}.
    double StartupWorkMs() const;
    bool MenuReady() const { return menuReadyRecorded_; }
    Kestrel::CoveRun::LevelsDatabase& Database() { return database_; }

private:
    bool Fail(std::string reason);
    bool StartWorld();

    Options options_;
    std::string failure_;
    Kestrel::CoveRun::LevelsDatabase database_;
    std::unique_ptr<Platform::Engine::World> world_;
    std::unique_ptr<Platform::TemplateCore::TweenManager> tweens_;
    std::unique_ptr<Platform::Physics::PhysicsWorld> physics_;
    bool shutDown_ = false;
    bool quitSignalHandled_ = false;
    double startWorkMs_ = 0;
    double startupFramesWorkMs_ = 0;
    bool gameReadyRecorded_ = false;
    bool menuReadyRecorded_ = false;
};

}  // namespace App
