// `coverun --version` and `coverun --reset`: the command line, the files a reset removes and
// keeps, and the confirmation, against real files in a temporary data directory.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "App/CommandLine.h"
#include "App/PlayerDataReset.h"
#include "Platform/Prefs/StoreTestDir.h"

namespace App {
namespace {

namespace fs = std::filesystem;

// Covers a reset from both ends: the flags as the parser reads them, and what a reset does to real
// files on disk. The fixture fills a temporary directory with files that must go and files that
// must stay, feeds the typed answer in through a string stream and captures both outputs. The
// tests then compare the exit status, the messages and the files left. Runs within one test share
// the directory, so each starts from what the one before it left unless the files are written
// again.
TEST(VersionAndResetOptions, AreReadAndYesNeedsReset) {
    EXPECT_TRUE(ParseCommandLine({"--version"}).options.version);
    const auto reset = ParseCommandLine({"--reset", "--yes", "--data-dir", "/tmp/d"});
    ASSERT_EQ(reset.error, "");
    EXPECT_TRUE(reset.options.reset);
    EXPECT_TRUE(reset.options.yes);
    EXPECT_EQ(ParseCommandLine({"--yes"}).error, "--yes only goes with --reset");
    EXPECT_EQ(VersionText().rfind("CoveRun ", 0), 0u);
    EXPECT_GT(VersionText().size(), std::string("CoveRun ").size());
    for (const char* flag : {"--version", "--reset", "--yes"}) EXPECT_NE(HelpText().find(flag), std::string::npos) << flag;
}

class PlayerDataResetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The subdirectory has to exist first: an ofstream does not create directories, and its
        // failure to open would pass silently here.
        fs::create_directories(dir / "analytics");
        // Some names differ only in their suffix: save.json.corrupt-1700000000 is expected to go
        // while save.json.notes stays, so matching on the prefix "save.json" alone would fail the
        // tests.
        for (const char* f : {"save.json", "save.json.corrupt-1700000000", ".save.json.tmp-42-abc", "prefs.json", "hub.sqlite3",
                              "remote_config_state.json", "coverun.log", "save.json.notes", "analytics/events.jsonl",
                              "analytics/upload_cursor.json", "analytics/app_instance_id"}) {
            std::ofstream(dir / f) << "x";
        }
    }
    int Run(bool confirmed, bool interactive, const std::string& answer) {
        std::istringstream in(answer);
        // Emptied before each run, so a search of out or err sees the text of the latest run only.
        out.str("");
        err.str("");
        return PlayerDataReset::Run(dir.Path(), confirmed, interactive, in, out, err);
    }
    bool Exists(const char* f) const { return fs::exists(dir / f); }

    StoreTest::TempDir dir;
    std::ostringstream out, err;
};

TEST_F(PlayerDataResetTest, RemovesTheSavePreferencesAndAnalyticsQueueOnlyAfterAYes) {
    struct Case {
        bool confirmed, interactive;
        const char* answer;
        int status;
        bool removed;
    };
    // The "y" case must stay last, because the checks after the loop look at what the final case
    // left on disk. Declining is a normal outcome with status 0; only being unable to ask gives 2.
    const Case cases[] = {
        {false, false, "y\n", 2, false},  // no terminal to ask on, no --yes: refused
        {false, true, "\n", 0, false},    // the default answer is no
        {false, true, "nope\n", 0, false},
        {false, true, "y\n", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The framework calls this once per test, so it is repeated here to give every case the
        // full set of files.
        SetUp();
        EXPECT_EQ(Run(c.confirmed, c.interactive, c.answer), c.status);
        EXPECT_EQ(Exists("save.json"), !c.removed);
    }
    for (const char* gone : {"save.json", "save.json.corrupt-1700000000", ".save.json.tmp-42-abc", "prefs.json", "analytics/events.jsonl",
                             "analytics/upload_cursor.json"}) {
        EXPECT_FALSE(Exists(gone)) << gone;
    }
    for (const char* kept : {"hub.sqlite3", "remote_config_state.json", "coverun.log", "save.json.notes", "analytics/app_instance_id"}) {
        EXPECT_TRUE(Exists(kept)) << kept;
    }
}

TEST_F(PlayerDataResetTest, YesSkipsTheQuestionAndARefusalSaysHowToProceed) {
    EXPECT_EQ(Run(false, false, ""), 2);
    EXPECT_NE(err.str().find("--yes"), std::string::npos);
    EXPECT_TRUE(Exists("prefs.json"));
    // Succeeds with an empty input, so the confirmation comes from the flag and not from an
    // answer. The refusal above left the files in place, which gives this run something to remove.
    EXPECT_EQ(Run(true, false, ""), 0);
    EXPECT_EQ(out.str().find("Remove them?"), std::string::npos);
    EXPECT_FALSE(Exists("prefs.json"));
    // The kept files, such as hub.sqlite3, are still in the directory, so they do not count as
    // something to reset.
    EXPECT_EQ(Run(true, false, ""), 0) << "nothing left is not an error";
    EXPECT_NE(out.str().find("Nothing to reset"), std::string::npos);
}

}  // namespace
}  // namespace App
