// Runs the level checker on the level being edited away from the editor's frames: the checker
// plays dozens of whole runs through the game, and it needs the process-wide game state (pools,
// save store, input) to itself, so it runs in a child process forked for the purpose. The
// editor polls for the verdict each frame; a newer request stops the older child.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "LevelsSystem/Level.h"

namespace App::Editor {

struct CheckVerdict {
    bool finished = false;   // false: the checker could not run (see problems)
    bool winnable = false;
    int bestStars = 0;
    int plansTried = 0;
    std::vector<std::string> problems;  // broken invariants, or why the check failed
};

class LevelCheckRunner {
public:
    LevelCheckRunner() = default;
    ~LevelCheckRunner();
    LevelCheckRunner(const LevelCheckRunner&) = delete;
    LevelCheckRunner& operator=(const LevelCheckRunner&) = delete;

    // Starts checking `level` (level number index + 1 in messages); stops a check in progress.
    void Start(const Kestrel::CoveRun::Level& level, int index);
    // Stops a check in progress; its verdict is dropped.
    void Cancel();
    // Reads what the child has written so far, without blocking. The verdict once it is in
    // (then the runner is idle), none while the check runs or when none was started.
    std::optional<CheckVerdict> Poll();
    bool Running() const { return pid_ > 0; }

    // The verdict as the child writes it, and back.
    static std::string Encode(const CheckVerdict& verdict);
    static CheckVerdict Decode(const std::string& text);
    // The check itself, in this process (what the child runs).
    static CheckVerdict CheckNow(const Kestrel::CoveRun::Level& level, int index);

private:
    void Reap(bool kill);

    pid_t pid_ = -1;
    int fd_ = -1;
    std::string received_;
};

}  // namespace App::Editor
