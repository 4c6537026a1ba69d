// The running game, shared by the window and the headless driver: the player's files, the
// levels, the world with its systems and scenes. The drivers feed input and call Frame.
#pragma once

#include <memory>
#include <string>

#include "App/CommandLine.h"
#include "LevelsSystem/LevelsDatabase.h"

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
    bool QuitRequested() const;
    // The app is going away: components hear of it and the player's data is written.
    void Shutdown();

    Platform::Engine::World& World() { return *world_; }
    const Options& GetOptions() const { return options_; }
    Kestrel::CoveRun::LevelsDatabase& Database() { return database_; }

private:
    bool Fail(std::string reason);

    Options options_;
    std::string failure_;
    Kestrel::CoveRun::LevelsDatabase database_;
    std::unique_ptr<Platform::Engine::World> world_;
    std::unique_ptr<Platform::TemplateCore::TweenManager> tweens_;
    std::unique_ptr<Platform::Physics::PhysicsWorld> physics_;
    bool shutDown_ = false;
};

}  // namespace App
