// The level checker: the shipped levels all win with three stars through the real game, levels
// that cannot be won are found out, and layouts the loader lets through but the game cannot
// use are refused with the level and field named.
#include <gtest/gtest.h>
#include "Support/TestPaths.h"

#include <string>
#include <vector>

#include "Support/GameTestWorld.h"
#include "Game/Scripts/LevelsSystem/LevelsFile.h"
#include "Platform/Application/ChildProcess.h"
#include "tools/levels/LevelChecker.h"

namespace CoveRunTesting {
namespace {

using CoveRunLevels::LevelChecker;
using Kestrel::CoveRun::LevelsFile;

// Feeds shipped, fixture and hand-built levels to the checker and compares its reports, then runs
// the built program to check the exit statuses. Check first looks for layout problems and, if
// there are any, tries no plans at all; otherwise it plays routes and reports whether one wins and
// with how many stars. Play runs a single given route, and InvariantProblems gives the layout step
// alone. A report keeps layout problems apart from content-rule findings, and the tests rely on
// that split to tell why a level failed.
const std::string FIXTURES = std::string(COVERUN_FIXTURES_DIR) + "/levels/";

TEST(LevelChecker, EveryShippedLevelWinsWithThreeStarsAndBreaksNoContentRule) {
    const auto loaded = LevelsFile::Load(LevelsFile::DefaultPath());
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    const auto& levels = loaded.database->LevelsList();
    // Without a lower bound, a file that loaded with few or no levels would let the loop below
    // pass while checking nothing.
    ASSERT_GE(levels.size(), 120u);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const auto report = LevelChecker::Check(levels[i], static_cast<int>(i));
        EXPECT_TRUE(report.problems.empty()) << "level " << i + 1 << ": " << (report.problems.empty() ? "" : report.problems[0]);
        EXPECT_TRUE(report.findings.empty()) << "level " << i + 1 << ": " << (report.findings.empty() ? "" : report.findings[0].message);
        EXPECT_TRUE(report.winnable) << "level " << i + 1;
        EXPECT_EQ(report.bestStars, 3) << "level " << i + 1;
        EXPECT_GT(report.routeLength, 0.0f) << "level " << i + 1;
        EXPECT_TRUE(report.Passes()) << "level " << i + 1;
    }
}

// A swimmer boxed in by rocks, and one too far away for its short wait.
TEST(LevelChecker, LevelsThatCannotBeWonAreFoundOut) {
    const auto loaded = LevelsFile::Load(FIXTURES + "unwinnable.json");
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    const auto& levels = loaded.database->LevelsList();
    ASSERT_EQ(levels.size(), 2u);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const auto report = LevelChecker::Check(levels[i], static_cast<int>(i));
        EXPECT_TRUE(report.problems.empty()) << "level " << i + 1;
        EXPECT_FALSE(report.winnable) << "level " << i + 1;
        EXPECT_EQ(report.bestStars, 0) << "level " << i + 1;
        // Tells this failure from a refusal: plans were really tried and all lost. A refused
        // layout also reports not winnable and no stars, but with zero plans tried.
        EXPECT_GT(report.plansTried, 0) << "level " << i + 1;
    }
}

// Plays two routes on the same level, so the difference between winning and losing comes from the
// route alone.
TEST(LevelChecker, APlayedRouteReportsTheGamesOwnResult) {
    const Level level = StraightLevel();
    const auto won = LevelChecker::Play(level, Line(level.StartPoint(), {0.0f, 0.0f, 0.0f}, 0.25f));
    EXPECT_TRUE(won.finished && won.won);
    EXPECT_EQ(won.stars, 3);
    EXPECT_EQ(won.coins, 2);
    // Sailing away from the swimmer: the wait runs out, the level is lost.
    const auto lost = LevelChecker::Play(level, Line(level.StartPoint(), {4.0f, 0.0f, -6.0f}, 0.25f));
    EXPECT_TRUE(lost.finished);
    // Finished and won are separate: a lost run still ends, and a run that never ended would fail
    // the check before this one.
    EXPECT_FALSE(lost.won);
    EXPECT_EQ(lost.stars, 0);
}

// Each layout is built to break exactly one rule, since the test demands a single problem. A case
// with a second fault would fail on the count before its text is compared.
struct InvariantCase {
    const char* name;
    LevelSpec layout;
    const char* expected;  // a piece of the one problem reported
};

TEST(LevelChecker, LayoutsTheGameCannotUseAreRefusedNamingLevelAndField) {
    // This start and swimmer lie inside the visible sea and are shared by the cases, so that each
    // case adds only the fault it names.
    const Vector3 start{0.0f, 0.0f, -6.0f};
    const CharacterSave swimmer = Swimmer({0.0f, 0.0f, 2.0f});
    // The layouts list start, swimmers, obstacles and items in that order. The rock is second in
    // its list after a coin, hence itemsList[1], and lies about 0.36 from the start (0.3 across,
    // 0.2 down). The straight route runs from x -3 to 3 at z -6 and so crosses the start. The
    // circle centred at z -4 with radius 2 reaches z -6, the start again. The last circle, centred
    // at x 3.5 with radius 2, reaches x 5.5, the same x at which the first case's swimmer is
    // refused.
    const std::vector<InvariantCase> cases = {
        {"swimmer off the side", {start, {Swimmer({5.5f, 0.0f, 0.0f})}, {}, {}}, "charactersList[0].itemSave.position: outside the visible sea"},
        {"coin past the top", {start, {swimmer}, {}, {Coin({0.0f, 0.0f, 9.5f})}}, "itemsList[0].position: outside the visible sea"},
        {"start below the sea", {{0.0f, 0.0f, -9.0f}, {swimmer}, {}, {}}, "startPoint: outside the visible sea"},
        {"start in a rock", {start, {swimmer}, {}, {Coin({1.0f, 0.0f, 0.0f}), Rock({0.3f, 0.0f, -6.2f})}},
         "startPoint: inside the collider of the rock itemsList[1]"},
        {"obstacle across the start", {start, {swimmer}, {LinearObstacle({-3.0f, 0.0f, -6.0f}, {3.0f, 0.0f, -6.0f})}, {}},
         "startPoint: inside the route of the obstacle movingObstaclesList[0]"},
        {"circle through the start", {start, {swimmer}, {CircleObstacle({0.0f, 0.0f, -4.0f}, 2.0f)}, {}},
         "startPoint: inside the route of the obstacle movingObstaclesList[0]"},
        {"circle leaving the sea", {start, {swimmer}, {CircleObstacle({3.5f, 0.0f, 2.0f}, 2.0f)}, {}},
         "movingObstaclesList[0].circlarMovementRadius: outside the visible sea"},
    };
    for (const auto& c : cases) {
        const auto problems = LevelChecker::InvariantProblems(MakeLevel(c.layout), 4);
        ASSERT_EQ(problems.size(), 1u) << c.name;
        // A position of 0 means the message starts with this text. The level number counts from
        // one and the index from zero, so index 4 is level 5.
        EXPECT_EQ(problems[0].rfind("level 5 (index 4): ", 0), 0u) << c.name << ": " << problems[0];
        EXPECT_NE(problems[0].find(c.expected), std::string::npos) << c.name << ": " << problems[0];
        // The same layout goes through the full check, to show that the refusal there comes before
        // any plan is tried.
        const auto report = LevelChecker::Check(MakeLevel(c.layout), 4);
        EXPECT_FALSE(report.winnable) << c.name << ": a refused level is not played";
        EXPECT_EQ(report.plansTried, 0) << c.name;
    }
    // The counterpart to the cases: a sound layout must give no problem, or a checker that refused
    // everything would pass too.
    EXPECT_TRUE(LevelChecker::InvariantProblems(StraightLevel(), 0).empty());
}

// The program itself: its exit status is what CI looks at.
TEST(LevelChecker, TheProgramPassesTheShippedSetAndFailsAnUnwinnableOrRefusedFile) {
    const std::string tool = std::string(COVERUN_BINARY_DIR) + "/coverun-levels";
    // Runs the tool with both output streams discarded, since only the exit status is under test.
    // A run that did not exit normally gives -1, which matches none of the statuses expected
    // below.
    auto run = [&](std::vector<std::string> args) {
        Platform::Application::ChildProcess::Options o;
        o.argv = {tool};
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        o.out.stream = Platform::Application::ChildProcess::Stream::Null;
        o.err.stream = Platform::Application::ChildProcess::Stream::Null;
        o.timeLimitSeconds = 300;
        const auto r = Platform::Application::ChildProcess::Run(o);
        return r.exited ? r.exitCode : -1;
    };
    const std::string unwinnable = FIXTURES + "unwinnable.json";
    const std::string missing = FIXTURES + "missing.json";
    // The statuses are 0 for a pass, 1 for a file that was checked and failed, and 2 for a request
    // that could not be carried out. CI can thus tell a bad level from a bad command line.
    EXPECT_EQ(run({"check"}), 0);
    EXPECT_EQ(run({"check", "--levels", unwinnable}), 1);
    EXPECT_EQ(run({"check", unwinnable}), 1) << "the file may follow the command";
    EXPECT_EQ(run({"check", FIXTURES + "rule-faults.json"}), 1) << "content rules fail the file";
    EXPECT_EQ(run({"check", "--levels", missing}), 2) << "an unreadable file is not a failed level";
    EXPECT_EQ(run({"check", missing}), 2);
    EXPECT_EQ(run({"check", unwinnable, "--levels", unwinnable}), 2) << "two files";
    EXPECT_EQ(run({"check", "--level", "-1"}), 2);
    EXPECT_EQ(run({"check", "--level", "100000"}), 2);
    EXPECT_EQ(run({"--help"}), 0);
    // The output goes to /dev/null, so only the index can be at fault in these two runs; the next
    // one has a plain index and leaves out the output instead.
    EXPECT_EQ(run({"render", "-1", "--out", "/dev/null"}), 2);
    EXPECT_EQ(run({"render", "1000000", "--out", "/dev/null"}), 2);
    EXPECT_EQ(run({"render", "0"}), 2) << "no --out";
    EXPECT_EQ(run({"frobnicate"}), 2);
}

}  // namespace
}  // namespace CoveRunTesting
