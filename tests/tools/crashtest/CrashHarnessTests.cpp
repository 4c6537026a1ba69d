// The kill test end to end on a small scale: the built coverun-crashtest kills real children
// playing the real game and checks every read-back (the full run is in .ci/run).
#include <gtest/gtest.h>
#include "Support/TestPaths.h"

#include <cstdio>
#include <string>

namespace {

std::string RunCommand(const std::string& command, int& status) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    status = ::pclose(p);
    return out;
}

TEST(CrashHarness, KilledChildrenLeaveOnlyStatesTheyReached) {
    int status = -1;
    const std::string out = RunCommand(std::string(COVERUN_BINARY_DIR) + "/coverun-crashtest kill --trials 2 --levels 4 --kills-per-trial 4 --seed 11 2>&1", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("coverun-crashtest: PASS"), std::string::npos) << out;
    EXPECT_NE(out.find("seed 11"), std::string::npos) << out;
    // Every start but the last of a trial is killed, unless it ended first.
    const auto at = out.find("kills, ");
    ASSERT_NE(at, std::string::npos) << out;
    const auto from = out.rfind(' ', at - 2);
    EXPECT_GE(std::stoi(out.substr(from + 1, at - from - 1)), 6) << out;
}

}  // namespace
