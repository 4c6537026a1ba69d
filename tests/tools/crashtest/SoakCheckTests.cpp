// The soak's verdict on a journal: flat memory and counts pass, any growth fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "crashtest/SoakCheck.h"

namespace {

namespace fs = std::filesystem;

// One simulated run. The two rates are added once per 100 levels after the warm-up, summary says
// whether the closing line is written, and ok is the verdict expected.
struct Growth {
    const char* what;
    long long residentKbPerStep;
    int objectsPerStep;
    bool summary;
    bool ok;
};

TEST(SoakCheck, FailsOnGrowthAfterLevel100AndOnARunThatDidNotEnd) {
    const Growth cases[] = {
        {"flat", 0, 0, true, true},
        {"a little noise", 200, 0, true, true},          // 200 kB per 100 levels: 3.8 MB by 2000
        {"memory grows", 400, 0, true, false},            // 7.6 MB by 2000
        {"objects leak", 0, 1, true, false},
        {"no summary", 0, 0, false, false},
    };
    std::random_device rd;
    for (const auto& c : cases) {
        const fs::path file = fs::temp_directory_path() / ("coverun-soak-" + std::to_string(rd()) + ".jsonl");
        {
            std::ofstream out(file);
            // Writes 21 samples, for levels 0 to 2000. At level 100 steps is still 0, and at 2000
            // it is 19, so one leaked object per step takes objects_alive from 400 to 419.
            for (long long levels = 0; levels <= 2000; levels += 100) {
                // The first 100 levels may grow freely (warm-up): only later growth counts.
                const long long steps = levels >= 100 ? levels / 100 - 1 : 0;
                // The jump of 2000 kB after level 0 stands for the warm-up. With 200 kB per step
                // the total rise is 5800 kB, but only 3800 kB of it comes after level 100, which
                // stays under the 5120 kB passed to Judge.
                nlohmann::ordered_json m = {{"event", "memory"}, {"levels_played", levels}, {"resident_kb", 30000 + (levels ? 2000 : 0) + steps * c.residentKbPerStep},
                                            {"threads", 5}, {"open_files", 9}, {"objects_alive", 400 + steps * c.objectsPerStep}, {"routines_alive", 3}};
                out << m.dump() << "\n";
            }
            if (c.summary) out << R"({"event":"summary","levels_played":2000,"routines_alive":0})" "\n";
        }
        // The stream's scope has ended by here, so the whole journal is flushed to disk before
        // Judge reads it.
        EXPECT_EQ(CrashTest::SoakCheck::Judge(file, 2000, 5 * 1024).ok, c.ok) << c.what;
        fs::remove(file);
    }
}

}  // namespace
