// The editor's checker runs as the coverun-levels program: the answer's JSON line becomes the
// verdict (a missing or mistyped member is "not known", never a crash), a program that refuses
// the request, hangs or is missing gives a verdict that says so, and findings, the difficulty
// and the best route reach the editor's badge, markers and route line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "App/Editor/LevelCheckRunner.h"
#include "App/EditorTestFixture.h"
#include "Platform/Application/ChildProcess.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/UI/Text.h"

namespace App::Editor {

// Runs the built checker once on a one-level file and returns an empty string when its answer
// decodes to a finished verdict, otherwise the reason with the first problem appended. The static
// local keeps that result, so later calls in the same process start no program and get the same
// string. It is defined outside the unnamed namespace below because it is a member of Testing.
std::string Testing::CheckerLacksJson() {
    static const std::string why = [] {
        ScratchDir dir("coverun-checker-probe");
        const fs::path probe = dir.Path() / "levels.json";
        WriteAll(probe, LevelsFile::Write(LevelsDatabase({OneSwimmerLevel()}, GameTemplateTable())));
        // The runner only supplies the program path here; the process is run directly, so the
        // probe blocks until there is a result.
        LevelCheckRunner runner(std::string(COVERUN_BINARY_DIR) + "/coverun-levels");
        Platform::Application::ChildProcess::Options o;
        o.argv = {runner.Program().string(), "check", "--levels", probe.string(), "--level", "0", "--json"};
        o.out.stream = Platform::Application::ChildProcess::Stream::Capture;
        o.err.stream = Platform::Application::ChildProcess::Stream::Capture;
        o.timeLimitSeconds = 120;
        const auto r = Platform::Application::ChildProcess::Run(o);
        // The last argument is the level's index in the editor, 0 because the probe file holds one
        // level.
        const CheckVerdict v = LevelCheckRunner::Decode(r.out, r, 0);
        return v.finished ? std::string() : "the built coverun-levels does not answer --json yet: " + v.problems.front();
    }();
    return why;
}

namespace {

using namespace Testing;
using Platform::Application::ChildProcess;

// Builds the result of a program that started and ended by itself with this code. The other
// members keep their defaults, and tests that need a timeout or a signal change them on the
// returned value.
ChildProcess::Result Exited(int code, std::string err = "") {
    ChildProcess::Result r;
    r.started = true;
    r.exited = true;
    r.exitCode = code;
    r.err = std::move(err);
    return r;
}

TEST(LevelCheckRunner, TheJsonAnswerIsReadMemberByMemberAndDefensively) {
    // Adjacent raw literals join into one line, since the answer is a single JSON line among the
    // program's output. Valid and broken entries are mixed on purpose, so that each list shows
    // which ones are dropped.
    const std::string full =
        R"({"index":0,"winnable":false,"bestStars":0,"plansTried":41,"problems":["level 1 (index 0): startPoint: outside"],)"
        R"("findings":[{"rule":"item_under_control","message":"level 1 (index 0): the coin is under the Undo button",)"
        R"("items":[{"kind":"coin","index":1},{"kind":"nonsense"},{"kind":"rock","index":-2}]}],)"
        R"("difficulty":3.75,"difficultyParts":{"route":1.5,"timing":2.25,"bad":"x"},)"
        R"("bestRoute":[[0,-6],[1.5,2],"junk",[3]],"bestRouteWon":false})";
    // Exit status 1 still goes with a finished verdict here, because the answer itself is
    // readable. Index 4 is the level's place in the editor, while the program only saw a file with
    // one level and calls it index 0.
    const CheckVerdict v = LevelCheckRunner::Decode("progress line\n" + full + "\n", Exited(1), 4);
    ASSERT_TRUE(v.finished);
    EXPECT_FALSE(v.winnable);
    EXPECT_EQ(v.plansTried, 41);
    ASSERT_EQ(v.problems.size(), 1u);
    EXPECT_EQ(v.problems[0], "level 5 (index 4): startPoint: outside") << "named as the editor's level";
    ASSERT_EQ(v.findings.size(), 1u);
    EXPECT_EQ(v.findings[0].rule, "item_under_control");
    EXPECT_EQ(v.findings[0].message, "level 5 (index 4): the coin is under the Undo button");
    // Of the three items only the coin is kept: one has an unknown kind and no index, the other a
    // negative index.
    EXPECT_EQ(v.findings[0].items, (std::vector<CheckFinding::ItemRef>{{"coin", 1}}));
    ASSERT_TRUE(v.difficulty);
    EXPECT_DOUBLE_EQ(*v.difficulty, 3.75);
    // The part whose value is the string "x" is dropped, which leaves route and timing.
    EXPECT_EQ(v.difficultyParts.size(), 2u);
    // "junk" is no point and [3] lacks its second number, so two of the four entries remain.
    ASSERT_EQ(v.bestRoute.size(), 2u);
    // A route point is an x and z pair on the ground: [1.5,2] becomes x 1.5 and z 2.
    EXPECT_FLOAT_EQ(v.bestRoute[1].x, 1.5f);
    EXPECT_FLOAT_EQ(v.bestRoute[1].z, 2.0f);
    EXPECT_FALSE(v.bestRouteWon);

    // Members missing or of the wrong type read as not known.
    const CheckVerdict sparse = LevelCheckRunner::Decode(R"({"winnable":"yes","bestStars":2,"findings":{},"difficulty":null})", Exited(0), 0);
    // One mistyped member does not spoil the rest: winnable as a string reads as false, while
    // bestStars next to it is still taken.
    EXPECT_TRUE(sparse.finished);
    EXPECT_FALSE(sparse.winnable);
    EXPECT_EQ(sparse.bestStars, 2);
    EXPECT_TRUE(sparse.findings.empty());
    EXPECT_FALSE(sparse.difficulty);
    EXPECT_TRUE(sparse.bestRoute.empty());
}

TEST(LevelCheckRunner, AnAnswerThatIsNoVerdictSaysWhy) {
    struct Case {
        const char* name;
        std::string out;
        ChildProcess::Result ended;
        // A fragment looked for inside the single problem text, not the whole text.
        const char* expected;
    };
    ChildProcess::Result notStarted;
    notStarted.error = "/nowhere/coverun-levels: No such file or directory";
    // Starts from a normal exit so that the program counts as started, then turns it into one
    // ended by the time limit. The limit is set too because the message quotes it.
    ChildProcess::Result hung = Exited(0);
    hung.exited = false;
    hung.timedOut = true;
    hung.timeLimitSeconds = 60;
    const Case cases[] = {
        {"old program", "", Exited(2, "coverun-levels: unknown option --json\nusage: ..."), "may not know --json yet"},
        {"garbled", "{\"winnable\": tr", Exited(1), "gave no verdict (exit status 1)"},
        {"crashed", "", [] { ChildProcess::Result r = Exited(0); r.exited = false; r.signal = 11; return r; }(), "killed by signal 11"},
        {"missing", "", notStarted, "could not start (/nowhere/coverun-levels: No such file or directory)"},
        {"hung", "", hung, "was stopped after the time limit of 60 s"},
    };
    for (const Case& c : cases) {
        const CheckVerdict v = LevelCheckRunner::Decode(c.out, c.ended, 0);
        EXPECT_FALSE(v.finished) << c.name;
        // Checked with ASSERT because the next line reads problems[0].
        ASSERT_EQ(v.problems.size(), 1u) << c.name;
        EXPECT_NE(v.problems[0].find(c.expected), std::string::npos) << c.name << ": " << v.problems[0];
    }
}

// A stand-in for coverun-levels written by the test: it records its arguments and the level it
// was given, then answers as the contract says.
class FakeChecker {
public:
    // Writes the script into `dir`. `$3` is the levels file, as the arguments run check, --levels,
    // FILE. The arguments and the level are saved before `before` runs, so they exist even if that
    // step hangs. The quoted heredoc marker keeps the shell from expanding anything in the answer.
    explicit FakeChecker(const fs::path& dir, const std::string& answer, const std::string& before = "") : path_(dir / "fake-levels") {
        std::ofstream script(path_);
        script << "#!/bin/sh\n"
               << "printf '%s\\n' \"$@\" > '" << (dir / "args.txt").string() << "'\n"
               << "cp \"$3\" '" << (dir / "checked.json").string() << "'\n"
               << before << "\n"
               << "cat <<'ANSWER'\n" << answer << "\nANSWER\n";
        // Closing flushes the script and releases the file; Linux refuses to execute a file that
        // is still open for writing.
        script.close();
        fs::permissions(path_, fs::perms(0755));
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

TEST_F(EditorTest, TheCheckerIsTheProgramAndItsFindingsMarkTheItemsAtFault) {
    Level level = OneSwimmerLevel();
    // The rock stands between the coins, so the finding's coin index 1 must be counted among coins
    // alone: it means the third item, at x 3, not the rock.
    level = Level({ItemSave(Item::Coin, {1, 0, 1}, {}, Vector3::One()), ItemSave(Item::Rock, {-2, 0, 3}, {}, Vector3::One()),
                   ItemSave(Item::Coin, {3, 0, -4}, {}, Vector3::One())},
                  level.StartPoint(), level.CharactersList(), {}, {}, {}, 5.0f);
    // Two levels are written and the second is opened, yet the program must be asked for level 0,
    // because it gets a file with just the level at hand.
    WriteLevels({OneSwimmerLevel(), level});
    const FakeChecker fake(dir.Path(),
                           R"({"index":0,"winnable":true,"bestStars":3,"plansTried":2,"problems":[],)"
                           R"("findings":[{"rule":"item_under_control","message":"the coin lies under the Skip button","items":[{"kind":"coin","index":1}]}],)"
                           R"("difficulty":2.5,"bestRoute":[[0,-6],[0,-2],[3,-4]],"bestRouteWon":true})");
    EditorOptions options;
    options.checkDelaySeconds = 0.0f;
    options.checkerProgram = fake.Path().string();
    OpenWith(options, 1);
    ASSERT_TRUE(editor->WaitForVerdict(30.0));

    // Started as a program with the contract's arguments, on a file holding the level at hand.
    EXPECT_EQ(ReadAll(dir.Path() / "args.txt").substr(0, 6), "check\n");
    const std::string args = ReadAll(dir.Path() / "args.txt");
    EXPECT_NE(args.find("\n--level\n0\n--json\n"), std::string::npos) << args;
    const auto checked = LevelsFile::Load(dir.Path() / "checked.json");
    ASSERT_TRUE(checked.Ok()) << checked.error;
    ASSERT_EQ(checked.database->LevelsAmount(), 1);
    // Compared with the level in the scene, after a round trip through the levels file format.
    EXPECT_EQ(checked.database->LevelsList()[0], editor->SceneLevel());

    // The second coin carries the marker; the badge shows the difficulty; B draws the route.
    const auto marked = editor->MarkedObjects();
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_NEAR(marked[0]->GetTransform().Position().x, 3.0f, 1e-4f);
    const auto badge = Platform::UI::UIQuery::FindVisible(editor->World(), "Verdict");
    ASSERT_TRUE(badge);
    // The level is winnable, but its one finding still counts as "1 to fix".
    EXPECT_EQ(badge->object->GetComponent<Platform::UI::Text>()->text, "Winnable: 3 stars, 1 to fix  diff 2.5");
    Key(Key::B);
    Step();
    auto* route = editor->World().Find("BestRoute", true);
    ASSERT_NE(route, nullptr);
    EXPECT_TRUE(route->ActiveInHierarchy());
    EXPECT_EQ(route->GetComponent<Platform::Render::LineRenderer>()->Positions().size(), 3u);
}

TEST_F(EditorTest, ACheckerThatHangsIsStoppedAndOneThatIsMissingIsNamed) {
    WriteLevels({OneSwimmerLevel()});
    // The sleep comes before the answer and far outlasts the 0.5 s limit given to the runner.
    const FakeChecker hangs(dir.Path(), "{}", "sleep 30");
    LevelCheckRunner runner(hangs.Path(), 0.5);
    runner.Start(OneSwimmerLevel(), 0);
    std::optional<CheckVerdict> v;
    // Polls for about 5 s, well past the limit but well short of the script's 30 s, so a verdict
    // within the loop cannot come from the script finishing.
    for (int i = 0; i < 500 && !v; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        v = runner.Poll();
    }
    ASSERT_TRUE(v) << "the time limit did not end the check";
    EXPECT_FALSE(v->finished);
    EXPECT_NE(v->problems.at(0).find("time limit of 0.5 s"), std::string::npos) << v->problems[0];

    EditorOptions options;
    options.checkDelaySeconds = 0.0f;
    // Nothing creates this file, so the start itself fails.
    options.checkerProgram = (dir.Path() / "no-such-checker").string();
    OpenWith(options);
    ASSERT_TRUE(editor->WaitForVerdict(10.0));
    EXPECT_FALSE(editor->Verdict()->finished);
    EXPECT_NE(editor->Verdict()->problems.at(0).find("could not start"), std::string::npos);
    // The badge stays short; the reason is in the verdict's problems.
    EXPECT_EQ(Platform::UI::UIQuery::FindVisible(editor->World(), "Verdict")->object->GetComponent<Platform::UI::Text>()->text, "Check failed");
}

}  // namespace
}  // namespace App::Editor
