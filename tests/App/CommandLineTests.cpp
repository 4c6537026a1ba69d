// The command line and the input script, as a QA engineer writes them.
#include <gtest/gtest.h>

#include "App/CommandLine.h"
#include "App/Script.h"

namespace App {
namespace {

// Passing the flags in one command line also checks how many arguments each takes: one that
// consumed too few or too many would shift those after it. The "-" after --journal must be read as
// its value although it starts with a dash.
TEST(CommandLineTest, ReadsEveryFlag) {
    const auto r = ParseCommandLine({"--headless", "--seconds", "5", "--journal", "-", "--seed", "42", "--data-dir", "/tmp/d",
                                     "--script", "s.jsonl", "--level", "3", "--settings", "o.json", "--size", "600x1000",
                                     "--screenshot", "a.png", "--at", "2.5", "--realtime", "--levels", "l.json"});
    // Stops the test on a parse error, before the optional values below are dereferenced.
    ASSERT_EQ(r.error, "");
    const Options& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(*o.seconds, 5.0);
    EXPECT_EQ(o.journal, "-");
    EXPECT_EQ(*o.seed, 42u);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.script, "s.jsonl");
    EXPECT_EQ(*o.level, 3);
    EXPECT_EQ(o.settings, "o.json");
    EXPECT_EQ(o.width, 600);
    EXPECT_EQ(o.height, 1000);
    EXPECT_TRUE(o.sizeGiven);
    EXPECT_FALSE(ParseCommandLine({}).options.sizeGiven) << "a window without --size fits the screen";
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_EQ(o.screenshotAt, 2.5);
    EXPECT_TRUE(o.realtime);
    EXPECT_EQ(o.levels, "l.json");
}

// Compares whole messages, so a change of wording in the parser has to be repeated here.
TEST(CommandLineTest, RefusesBadValuesWithAClearMessage) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Some values are well formed but out of range and get the same message as unreadable ones:
    // "-1" is a number yet no valid duration, and "10x10" splits correctly but lies below the
    // minimum of 64.
    const Case cases[] = {
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seconds", "soon"}, "--seconds needs a number of seconds, got 'soon'"},
        {{"--seconds", "-1"}, "--seconds needs a number of seconds, got '-1'"},
        {{"--level", "-2"}, "--level needs a level index (0 or more), got '-2'"},
        {{"--size", "540"}, "--size needs WIDTHxHEIGHT in pixels (64 to 8192), got '540'"},
        {{"--size", "10x10"}, "--size needs WIDTHxHEIGHT in pixels (64 to 8192), got '10x10'"},
        {{"--seed", "x1"}, "--seed needs a whole number, got 'x1'"},
        {{"--fly"}, "unknown option '--fly' (see --help)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseCommandLine(c.args).error, c.error) << c.args[0];
}

TEST(CommandLineTest, HelpDocumentsEveryFlag) {
    const std::string help = HelpText();
    // This list is kept by hand; a new flag is checked only once it is added here.
    for (const char* flag : {"--help", "--size", "--data-dir", "--settings", "--levels", "--level", "--seed", "--screenshot",
                             "--at", "--editor", "--headless", "--seconds", "--script", "--journal", "--realtime"}) {
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
    }
    // The line break and the indentation are part of the match, so rewrapping this help paragraph
    // breaks the test.
    EXPECT_NE(help.find("without --seconds or a script that quits, it\n                         runs until stopped"), std::string::npos)
        << "a headless run with no end says so";
}

// The lines are out of order on purpose: times 3, 1, 4, 5, 6, 7, 8, 2, 2.5 must come out as 1, 2,
// 2.5, 3 and so on, which puts the tap from the first line at index 3. The blank line yields
// neither an event nor an error.
TEST(ScriptTest, ParsesEveryInputKindInTimeOrder) {
    const Script s = ParseScript(
        "{\"t\":3.0,\"tap\":[10,20]}\n"
        "{\"t\":1,\"down\":[1,2],\"space\":\"world\"}\n"
        "\n"
        "{\"t\":4,\"drag\":[[0,0],[5,5],[9,9]],\"duration\":1.5}\n"
        "{\"t\":5,\"click\":\"ContinueButton\"}\n"
        "{\"t\":6,\"focus\":false}\n"
        "{\"t\":7,\"screenshot\":\"x.png\"}\n"
        "{\"t\":8,\"quit\":true}\n"
        "{\"t\":2,\"move\":[3,4]}\n"
        "{\"t\":2.5,\"up\":[3,4]}\n");
    ASSERT_TRUE(s.errors.empty());
    ASSERT_EQ(s.events.size(), 9u);
    using K = ScriptEvent::Kind;
    const K order[] = {K::Down, K::Move, K::Up, K::Tap, K::Drag, K::Click, K::Focus, K::Screenshot, K::Quit};
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(s.events[i].kind, order[i]) << i;
    // Indexes follow the sorted order: event 0 is the "down" at t=1 from the second line, whose
    // "space" of "world" sets this flag.
    EXPECT_TRUE(s.events[0].world);
    EXPECT_EQ(s.events[4].points.size(), 3u);
    EXPECT_EQ(s.events[4].duration, 1.5);
    EXPECT_EQ(s.events[5].text, "ContinueButton");
    EXPECT_FALSE(s.events[6].flag);
}

// One wrong member discards its whole line, even when the rest is a valid input, as with the tap
// beside "spaec". A "t" given as the string "3" is not converted to a number.
TEST(ScriptTest, TyposAndStrayMembersAreErrorsNotIgnored) {
    // The last case is an ordinary literal because a raw string would keep \xFF as four characters
    // instead of one byte.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"t":1,"tpa":[1,2]})", "unknown key \"tpa\""},
        {R"({"t":1,"tap":[1,2],"spaec":"world"})", "unknown key \"spaec\""},
        {R"({"t":"3","tap":[1,2]})", "needs a number \"t\""},
        {R"({"t":1,"click":"A","duration":2})", "\"duration\" belongs to a \"drag\""},
        {R"({"t":1,"click":"A","quit":true})", "holds more than one input"},
        {"{\"t\":1,\"k\xFF\":1}", "is not valid JSON"},  // text that is not UTF-8 is not JSON
    };
    for (const auto& [line, reason] : cases) {
        const Script s = ParseScript(line);
        EXPECT_TRUE(s.events.empty()) << line;
        // Has to hold before errors[0] is read, and shows that one bad line gives one error.
        ASSERT_EQ(s.errors.size(), 1u) << line;
        EXPECT_EQ(s.errors[0].line, 1);
        EXPECT_EQ(s.errors[0].reason, reason);
    }
}

// Seven bad lines come before a good one, so the single quit event shows that parsing goes on
// after errors. Line numbers count from 1.
TEST(ScriptTest, BadLinesAreReportedByNumberAndSkipped) {
    const Script s = ParseScript(
        "not json\n"
        "{\"tap\":[1,2]}\n"
        "{\"t\":1,\"tap\":[1]}\n"
        "{\"t\":1,\"jump\":true}\n"
        "{\"t\":-1,\"quit\":true}\n"
        "{\"t\":1,\"drag\":[[0,0]]}\n"
        "{\"t\":1,\"tap\":[1,2],\"space\":\"moon\"}\n"
        "{\"t\":2,\"quit\":true}\n");
    ASSERT_EQ(s.events.size(), 1u);
    EXPECT_EQ(s.events[0].kind, ScriptEvent::Kind::Quit);
    ASSERT_EQ(s.errors.size(), 7u);
    EXPECT_EQ(s.errors[0].Text(), "line 1: is not valid JSON");
    EXPECT_EQ(s.errors[1].Text(), "line 2: needs a number \"t\"");
    EXPECT_EQ(s.errors[2].Text(), "line 3: \"tap\" needs [x, y]");
    EXPECT_EQ(s.errors[3].Text(), "line 4: unknown key \"jump\"");
    EXPECT_EQ(s.errors[4].Text(), "line 5: \"t\" must be 0 or more");
    // A failure to read the file concerns no line, so Text() has no "line N:" prefix here. The
    // part in brackets is the system's own error text, and at(0) throws instead of reading out of
    // bounds if no error was reported.
    EXPECT_EQ(LoadScript("/nonexistent/script.jsonl").errors.at(0).Text(), "cannot read the script file (No such file or directory)");
}

}  // namespace
}  // namespace App
