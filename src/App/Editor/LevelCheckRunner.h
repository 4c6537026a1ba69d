// Runs the level checker on the level being edited away from the editor's frames. The checker
// plays dozens of whole runs through the game and needs the process-wide game state (pools,
// save store, input) to itself, so it runs as its own program: the level is written to a
// private temporary levels file and `coverun-levels check --levels TMP --level 0 --json` is
// started beside the running executable, with a time limit, through ChildProcess. The editor
// polls for the verdict each frame; a newer request stops the older child.
//
// The answer is one line of JSON (index, winnable, bestStars, plansTried, problems, findings,
// difficulty, difficultyParts, bestRoute, bestRouteWon). It is read defensively: a member that
// is missing or of the wrong type reads as "not known", never as a crash.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Scripts/LevelsSystem/Level.h"
#include "Platform/Application/ChildProcess.h"
#include "Platform/Engine/Math.h"

namespace App::Editor {

// One content rule the level breaks, with the items at fault.
struct CheckFinding {
    struct ItemRef {
        std::string kind;  // "start", "swimmer", "coin", "rock", "obstacle"
        int index = 0;     // among the items of that kind, in the level's order
        bool operator==(const ItemRef&) const = default;
    };
    std::string rule;
    std::string message;
    std::vector<ItemRef> items;
};

struct CheckVerdict {
    bool finished = false;   // false: the checker could not run or gave no answer (see problems)
    bool winnable = false;
    int bestStars = 0;
    int plansTried = 0;
    std::vector<std::string> problems;  // broken invariants, or why the check failed
    std::vector<CheckFinding> findings;
    std::optional<double> difficulty;   // none when the checker did not say
    std::vector<std::pair<std::string, double>> difficultyParts;
    std::vector<Platform::Engine::Vector3> bestRoute;  // sea points; empty when none was given
    bool bestRouteWon = false;  // false: the closest plan found, which did not win
};

class LevelCheckRunner {
public:
    static constexpr double TIME_LIMIT_SECONDS = 60.0;  // one level takes a few seconds

    // `program` is the coverun-levels to run (default: the one beside this executable).
    explicit LevelCheckRunner(std::filesystem::path program = DefaultProgram(), double timeLimitSeconds = TIME_LIMIT_SECONDS);
    ~LevelCheckRunner();
    LevelCheckRunner(const LevelCheckRunner&) = delete;
    LevelCheckRunner& operator=(const LevelCheckRunner&) = delete;

    static std::filesystem::path DefaultProgram();
    const std::filesystem::path& Program() const { return program_; }

    // Starts checking `level`, the level numbered index + 1 in messages; stops a check in
    // progress. A check that cannot start gives its verdict (finished false) at the next Poll.
    void Start(const Kestrel::CoveRun::Level& level, int index);
    // Stops a check in progress; its verdict is dropped.
    void Cancel();
    // The verdict once it is in (then the runner is idle); none while the check runs or when
    // none was started. Never blocks.
    std::optional<CheckVerdict> Poll();
    bool Running() const { return child_.Running() || pending_.has_value(); }

    // The checker's answer as a verdict: `out` is its standard output; `index` names the level
    // in messages. An answer that is not the JSON line gives finished false and says why.
    static CheckVerdict Decode(const std::string& out, const Platform::Application::ChildProcess::Result& ended, int index);

private:
    std::filesystem::path program_;
    double timeLimitSeconds_;
    std::filesystem::path scratch_;  // private directory for the level under check
    Platform::Application::ChildProcess child_;
    int index_ = 0;
    std::optional<CheckVerdict> pending_;  // a failure to start, given at the next Poll
};

}  // namespace App::Editor
