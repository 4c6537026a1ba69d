// Judges a soak run from its journal: the "memory" lines (every 100 levels) must show resident
// memory flat after the first 100 levels (no more than `maxGrowthKb` above the figure at level
// 100) and no growth in threads, open files, objects, components, routines, delayed calls or
// tweens from the first half of the run after level 100 to the second (beyond a small slack for
// what the moment of sampling holds); the "summary" must count the levels asked for. Prints one
// row per memory line and the verdict.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace CrashTest {

struct SoakVerdict {
    bool ok = false;
    std::vector<std::string> problems;
};

class SoakCheck {
public:
    static SoakVerdict Judge(const std::filesystem::path& journal, long long levels, long long maxGrowthKb);
};

}  // namespace CrashTest
