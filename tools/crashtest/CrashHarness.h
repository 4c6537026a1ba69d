// The kill test: plays scripted levels in child processes (this program's "play"), kills them
// with SIGKILL at seeded random moments, restarts, and after every end of a child checks what
// the game's own readers read back from the player's data directory:
//   save and preferences  a state the child reached, never one older than its last completed
//                         save (StateHistory), and no file set aside as corrupt;
//   hub store             intact (quick_check), the identity and game list hublo wrote, the
//                         game's last play date never going back;
//   analytics queue       every line readable, sequence numbers consecutive and never reused
//                         with another id, the upload cursor within them;
// and, against the devserver's collector at the end, that no event acknowledged before a
// restart was sent again after it, and that every stored event is the child's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace CrashTest {

struct CrashSettings {
    int trials = 50;
    int levels = 20;           // each trial plays from a fresh player to this level number
    int killsPerTrial = 4;
    std::uint64_t seed = 0;    // 0: from the clock (printed either way)
    int killWindowMs = 0;      // kill within this long after a start; 0: measured
    std::filesystem::path workDir;  // empty: a fresh temporary directory, removed when all passed
    std::filesystem::path self;     // this program, for the children
    bool keep = false;
};

struct CrashReport {
    int kills = 0;
    int launches = 0;
    int cleanExits = 0;
    int restartsChecked = 0;
    int saves = 0;            // completed saves seen in the children's histories
    long long eventsStored = 0;
    long long eventsResent = 0;  // acknowledged by the collector but not yet marked, sent again
    double seconds = 0;
    std::vector<std::string> problems;
};

class CrashHarness {
public:
    static CrashReport Run(const CrashSettings& settings);
};

}  // namespace CrashTest
