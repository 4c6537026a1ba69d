// Plays the real game inside the headless driver the way a player would, for the crash and
// soak runs: taps to play, draws the planned route of the level through pointer input, takes
// the result pages' buttons (continue, x2, replay, retry, skip) by a seeded choice, closes the
// pages a player can close (the on-fire alert, the store), toggles the sound now and then, and after every level goes to the background and back (the game saves on
// focus loss). Every state it sees is appended to a states file, one line each, written at once,
// so a kill at any moment leaves the full history:
//   {"event":"state","level":L,"coins":C,"volume":V,"vibration":B}   the in-memory values changed
//   {"event":"saved",...the same members}   the game saved on focus loss and nothing is pending
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Engine/Math.h"

namespace App {
class GameApp;
}

namespace CrashTest {

using Platform::Engine::Vector2;
using Platform::Engine::Vector3;

struct AutopilotSettings {
    std::map<int, std::vector<Vector3>> routes;  // by level index; a level without one is lost
    int untilLevel = 20;                         // quit once the level number reaches this
    int results = 0;                             // ... or once this many results came (0: no limit)
    std::uint64_t seed = 1;
    std::filesystem::path statesFile;            // empty: no states file
    int uploadFlushMs = -1;                      // the analytics batch delay; <0 leaves the game's
    // Wall-clock seconds without a level result before giving up. Not game time: at full speed a
    // slow server answer of a few seconds spans many minutes of game time.
    double stuckSeconds = 60;
};

class Autopilot {
public:
    explicit Autopilot(AutopilotSettings settings);
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    void BeforeFrame(App::GameApp& app);
    // True when it gave up (no progress for stuckSeconds); the run then quits.
    bool Stuck() const { return stuck_; }
    int LevelsFinished() const { return levelsFinished_; }

    // The values compared after a kill: the save's level number and coins, the preferences'
    // volume and vibration.
    static nlohmann::ordered_json CurrentState();

private:
    void Write(const nlohmann::ordered_json& line);
    bool Click(App::GameApp& app, const char* name);
    void StartDrag(const std::vector<Vector3>& route);
    void FeedDrag();

    AutopilotSettings settings_;
    std::mt19937_64 rng_;
    int fd_ = -1;
    nlohmann::ordered_json lastState_;
    bool started_ = false;
    bool stuck_ = false;
    int cooldown_ = 0;          // frames to wait before the next action
    bool levelFinished_ = false;  // a result page was seen since the last save cycle
    bool awaitingSave_ = false;   // focus was lost last frame
    std::uint64_t writesBeforeFocusLoss_ = 0;
    bool drawn_ = false;          // the route of this attempt was drawn
    bool x2Tried_ = false;
    bool settingsTried_ = false, vibrationTried_ = false;
    int resultChoice_ = -1;       // for the page on screen
    int failuresInARow_ = 0;
    int levelsFinished_ = 0;
    std::chrono::steady_clock::time_point lastProgress_{};
    // The drag under way, in screen points.
    std::vector<Vector2> drag_;
    int dragFrame_ = 0, dragFrames_ = 0;
};

}  // namespace CrashTest
