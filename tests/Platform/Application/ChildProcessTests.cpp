// Starting another program: exit status and output come back, arguments reach the program
// untouched by any shell, and a time limit ends the child and whatever it started.
#include "Platform/Application/ChildProcess.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Platform/Prefs/StoreTestDir.h"

using Platform::Application::ChildProcess;
using StoreTest::TempDir;

namespace {

// Reads the whole file. One that cannot be opened gives an empty string, so the caller's
// comparison fails and nothing throws.
std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Options that keep both output streams apart and in memory, for tests that look at what the child
// wrote.
ChildProcess::Options Captured(std::vector<std::string> argv) {
    ChildProcess::Options o;
    o.argv = std::move(argv);
    o.out.stream = ChildProcess::Stream::Capture;
    o.err.stream = ChildProcess::Stream::Capture;
    return o;
}

TEST(ChildProcess, ExitStatusAndBothOutputsComeBack) {
    const auto r = ChildProcess::Run(Captured({"/bin/sh", "-c", "echo to-out; echo to-err >&2; exit 3"}));
    ASSERT_TRUE(r.started) << r.error;
    // Ending with status 3 still counts as a normal exit; Succeeded is what tells it from success.
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(r.Succeeded());
    EXPECT_EQ(r.out, "to-out\n");
    EXPECT_EQ(r.err, "to-err\n");
    EXPECT_EQ(r.Describe(), "exit status 3");

    // More than a pipe holds, on both streams at once, is read without a stall.
    const auto big = ChildProcess::Run(Captured({"/bin/sh", "-c", "head -c 300000 /dev/zero; head -c 200000 /dev/zero >&2"}));
    // Both streams have to be drained together. If one were read to its end first, the child could
    // block on the full pipe of the other and neither side would go on.
    EXPECT_TRUE(big.Succeeded()) << big.Describe();
    EXPECT_EQ(big.out.size(), 300000u);
    EXPECT_EQ(big.err.size(), 200000u);
}

TEST(ChildProcess, ArgumentsReachTheProgramAsTheyAreWithNoShell) {
    TempDir dir;
    const auto marker = dir / "made-by-a-shell";
    // Two of these would create the marker file if a shell ever saw them. The others would be
    // split, expanded, unquoted or lost.
    const std::vector<std::string> tricky = {"a b", "$(touch " + marker.string() + ")", "; touch " + marker.string(), "*", "'\"", ""};
    // printf repeats its format for each remaining argument, so the brackets show where every
    // argument begins and ends, even an empty one.
    std::vector<std::string> argv = {"/usr/bin/printf", "[%s]\\n"};
    argv.insert(argv.end(), tricky.begin(), tricky.end());
    const auto r = ChildProcess::Run(Captured(argv));
    ASSERT_TRUE(r.Succeeded()) << r.Describe() << r.err;
    std::string expected;
    for (const auto& a : tricky) expected += "[" + a + "]\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_FALSE(std::filesystem::exists(marker));

    // A program name is a file, not a command line.
    const auto notAProgram = ChildProcess::Run(Captured({"/bin/true; touch " + marker.string()}));
    // The whole string is taken as the path of one file, which does not exist, so nothing is
    // started.
    EXPECT_FALSE(notAProgram.started);
    EXPECT_NE(notAProgram.Describe().find("could not start"), std::string::npos) << notAProgram.Describe();
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_FALSE(ChildProcess::Run(Captured({})).started);
}

TEST(ChildProcess, TheTimeLimitKillsTheChildAndWhatItStarted) {
    const auto start = std::chrono::steady_clock::now();
    // The background sleep inherits the output pipe. Killing only the shell would leave that pipe
    // open, and reading to its end would take the full 30 s.
    auto options = Captured({"/bin/sh", "-c", "echo begun; sleep 30 & wait"});
    options.timeLimitSeconds = 0.3;
    const auto r = ChildProcess::Run(options);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.signal, SIGKILL);
    EXPECT_EQ(r.out, "begun\n");
    EXPECT_EQ(r.Describe(), "stopped after the time limit of 0.3 s");
    // A generous bound for slow machines, yet well below the 30 s that a surviving sleep would
    // cost.
    EXPECT_LT(took, 10.0) << "the grandchild kept the pipe open";

    // Polled without blocking, the limit holds as well.
    ChildProcess child(options);
    ASSERT_TRUE(child.Started());
    EXPECT_FALSE(child.Poll());
    std::optional<ChildProcess::Result> polled;
    // Poll returns nothing while the child runs. The loop waits at most about 10 s, far beyond the
    // limit of 0.3 s, so a limit that is not kept fails the test and does not hang it.
    for (int i = 0; i < 1000 && !polled; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        polled = child.Poll();
    }
    ASSERT_TRUE(polled);
    EXPECT_TRUE(polled->timedOut);
}

TEST(ChildProcess, StreamsGoToFilesAndTheEnvironmentIsAddedTo) {
    TempDir dir;
    {
        std::ofstream in(dir / "in.txt");
        in << "from a file\n";
    }
    ChildProcess::Options o;
    o.argv = {"/bin/sh", "-c", "cat; echo \"$CHILD_TEST_VALUE\"; echo oops >&2"};
    o.in = {ChildProcess::Stream::File, dir / "in.txt"};
    o.out = {ChildProcess::Stream::Append, dir / "log.txt"};
    o.errorToOutput = true;
    o.environment = {{"CHILD_TEST_VALUE", "it is set"}};
    EXPECT_TRUE(ChildProcess::Run(o).Succeeded());
    // The second run shows that the log is appended to and not truncated. With errorToOutput,
    // "oops" lands in the same file, in the order it was written.
    EXPECT_TRUE(ChildProcess::Run(o).Succeeded());
    EXPECT_EQ(ReadText(dir / "log.txt"), "from a file\nit is set\noops\nfrom a file\nit is set\noops\n");

    // Standard input is empty unless a file is named: the child never waits on the terminal.
    const auto r = ChildProcess::Run(Captured({"/bin/cat"}));
    // cat ends only when its input does, so this returns because the child's input is at its end
    // from the start.
    EXPECT_TRUE(r.Succeeded());
    EXPECT_EQ(r.out, "");
}

TEST(ChildProcess, AChildIsSignalledReadUntilAndKilledWhenDropped) {
    // A shell runs a trap only after its foreground command ends, so the short sleeps keep the
    // answer to the signal quick.
    ChildProcess child(Captured({"/bin/sh", "-c", "trap 'echo got-term; exit 7' TERM; echo ready; while :; do sleep 0.05; done"}));
    ASSERT_TRUE(child.Started());
    // "ready" is printed after the trap is set. A signal sent sooner could end the shell by
    // default, without status 7.
    EXPECT_NE(child.ReadUntil("ready", std::chrono::seconds(10)).find("ready"), std::string::npos);
    child.Signal(SIGTERM);
    const auto r = child.Wait();
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_NE(r.out.find("got-term"), std::string::npos);

    pid_t pid = -1;
    {
        ChildProcess dropped(Captured({"/bin/sleep", "30"}));
        pid = dropped.Pid();
        // This has to stop the test on failure: kill with 0 or a negative number addresses groups
        // of processes and not one child.
        ASSERT_GT(pid, 0);
    }
    // Signal 0 only asks whether the process exists, and one that was killed but not waited for
    // still does. The destructor therefore has to kill the child and also collect it.
    EXPECT_NE(::kill(pid, 0), 0) << "the dropped child still runs";
}

}  // namespace
