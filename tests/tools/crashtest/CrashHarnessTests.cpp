// The kill test end to end on a small scale: the built coverun-crashtest kills real children
// playing the real game and checks every read-back (the full run is in .ci/run).
#include <gtest/gtest.h>
#include "Support/TestPaths.h"

#include <string>

#include "Platform/Application/ChildProcess.h"

namespace {

TEST(CrashHarness, KilledChildrenLeaveOnlyStatesTheyReached) {
    Platform::Application::ChildProcess::Options o;
    o.argv = {std::string(COVERUN_BINARY_DIR) + "/coverun-crashtest", "kill", "--trials", "2", "--levels", "4", "--kills-per-trial", "4",
              "--seed", "11"};
    o.out.stream = Platform::Application::ChildProcess::Stream::Capture;
    o.errorToOutput = true;
    const auto r = Platform::Application::ChildProcess::Run(o);
    const std::string& out = r.out;
    EXPECT_TRUE(r.Succeeded()) << r.Describe() << "\n" << out;
    EXPECT_NE(out.find("coverun-crashtest: PASS"), std::string::npos) << out;
    EXPECT_NE(out.find("seed 11"), std::string::npos) << out;
    // Every start but the last of a trial is killed, unless it ended first.
    const auto at = out.find("kills, ");
    ASSERT_NE(at, std::string::npos) << out;
    const auto from = out.rfind(' ', at - 2);
    EXPECT_GE(std::stoi(out.substr(from + 1, at - from - 1)), 6) << out;
}

}  // namespace
