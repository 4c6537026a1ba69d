// Whole runs of the headless game, read back from the journal as a QA tool would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "App/HeadlessDriver.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include "Platform/AndroidBridge/Desktop/HubStore.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/Paths.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/TemplateCore/SaveController.h"

namespace App {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// HeadlessDriver::Run works inside the test process, so saves, preferences and the data directory
// outlive a run. The fixture gives each test a fresh directory and resets that shared state on
// both sides of the test.
class HeadlessRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("coverun-run-" + std::to_string(rd()));
        fs::create_directories(dir);
        Platform::TemplateCore::SaveController::ResetForTests(dir);
        Platform::Prefs::Prefs::ResetForTests();
    }
    // The shared state lets go of the directory before it is deleted. The error_code overload
    // keeps a failed deletion from throwing out of the teardown.
    void TearDown() override {
        Platform::TemplateCore::SaveController::ResetForTests();
        Platform::Prefs::Prefs::ResetForTests();
        Platform::Application::Paths::SetDataDir({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Options common to the runs here: a fixed seed, and data and journal inside the test's own
    // directory. Tests add a script, levels or settings path to the returned copy.
    Options Headless(double seconds) {
        Options o;
        o.headless = true;
        o.seconds = seconds;
        o.seed = 7;
        o.dataDir = dir.string();
        o.journal = (dir / "journal.jsonl").string();
        return o;
    }

    // Reads the file anew on each call, so it must follow the run it is about. A missing journal
    // gives an empty list, while a line that is not JSON throws and fails the test.
    std::vector<json> Journal() {
        std::ifstream in(dir / "journal.jsonl");
        std::vector<json> lines;
        std::string line;
        while (std::getline(in, line)) lines.push_back(json::parse(line));
        return lines;
    }

    // Keeps the journal's order. Each line must have an "event" member, because indexing a const
    // json object with an absent key is not allowed.
    static std::vector<json> Events(const std::vector<json>& lines, const std::string& name) {
        std::vector<json> out;
        for (const auto& l : lines) {
            if (l["event"] == name) out.push_back(l);
        }
        return out;
    }

    // Replaces any earlier script. The stream is closed when the statement ends, so the driver
    // sees the whole text.
    void WriteScript(const std::string& text) {
        std::ofstream(dir / "script.jsonl") << text;
    }

    fs::path dir;
};

TEST_F(HeadlessRunTest, StartsAndLoadsTheFirstLevelBehindTheMainMenu) {
    ASSERT_EQ(HeadlessDriver::Run(Headless(5)), 0);
    const auto lines = Journal();
    ASSERT_FALSE(lines.empty());
    const auto loaded = Events(lines, "level_loaded");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]["index"], 0);
    EXPECT_EQ(loaded[0]["number"], 1);
    bool menuShown = false;
    for (const auto& p : Events(lines, "page_shown")) menuShown = menuShown || p["page"] == "UIMainMenu";
    EXPECT_TRUE(menuShown);
    const json summary = lines.back();
    EXPECT_EQ(summary["event"], "summary");
    // Five seconds at 60 frames each make exactly 300, so the count must not depend on how fast
    // the machine runs.
    EXPECT_EQ(summary["frames"], 300);
    EXPECT_GT(summary["objects_alive"].get<int>(), 0);
    for (const auto& l : lines) {
        ASSERT_TRUE(l.contains("t") && l.contains("frame") && l.contains("event")) << l.dump();
    }
}

TEST_F(HeadlessRunTest, ABrokenLevelsFileRefusesToStartAndSaysWhy) {
    // Well-formed JSON with empty lists: the refusal has to come from what the file holds, not
    // from a syntax error.
    std::ofstream(dir / "levels.json") << R"({"levelsList":[],"items":[]})";
    Options o = Headless(1);
    o.levels = (dir / "levels.json").string();
    EXPECT_EQ(HeadlessDriver::Run(o), 1);
    const json summary = Journal().back();
    EXPECT_EQ(summary["event"], "summary");
    // A refused start still ends its journal with a summary, which reports that no frame ran and
    // nothing was left alive.
    for (const char* member : {"frames", "objects_alive", "routines_alive"}) EXPECT_EQ(summary[member], 0) << member;
    EXPECT_GT(summary["open_files"].get<int>(), 0);
    bool named = false;
    for (const auto& l : Events(Journal(), "log")) {
        const std::string text = l["text"];
        named = named || (l["level"] == "error" && text.find("levels.json") != std::string::npos);
    }
    EXPECT_TRUE(named);
}

TEST_F(HeadlessRunTest, TapToPlayShowsTheGamePageAndQuitEndsTheRun) {
    // The focus loss between the click and the quit must not keep the scripted quit from being
    // carried out.
    WriteScript(
        "{\"t\":3.0,\"click\":\"TapToPlayButton\"}\n"
        "{\"t\":3.5,\"focus\":false}\n"
        "{\"t\":4.0,\"quit\":true}\n");
    Options o = Headless(10);
    o.script = (dir / "script.jsonl").string();
    ASSERT_EQ(HeadlessDriver::Run(o), 0);
    const auto lines = Journal();
    bool gameShown = false, tapped = false;
    for (const auto& p : Events(lines, "page_shown")) gameShown = gameShown || p["page"] == "UIGame";
    for (const auto& b : Events(lines, "button")) tapped = tapped || b["name"] == "TapToPlayButton";
    EXPECT_TRUE(tapped);
    EXPECT_TRUE(gameShown);
    // The run was allowed 10 seconds, so a last line before 4.1 can only come from the quit at
    // 4.0; the margin is about six frames.
    EXPECT_LT(lines.back()["t"].get<double>(), 4.1) << "quit ends the run";
}

TEST_F(HeadlessRunTest, ABrokenScriptFailsTheRunSayingFileLineAndReason) {
    struct Case {
        const char* what;
        std::string text;  // empty: no file at all
        int line;
        std::string reason;
    };
    const Case cases[] = {
        {"a missing file", "", 0, "cannot read the script file (No such file or directory)"},
        {"invalid JSON", "{\"t\":1,\"tap\":[10,10]}\n{\"t\":2,\n", 2, "is not valid JSON"},
        {"an unknown key", "{\"t\":1,\"tpa\":[10,10]}\n", 1, "unknown key \"tpa\""},
        {"a \"t\" that is no number", "\n{\"t\":\"1\",\"tap\":[10,10]}\n", 2, "needs a number \"t\""},
        {"a click on a name never there", "{\"t\":1,\"click\":\"TapToPlayButon\"}\n", 1, "no UI element named \"TapToPlayButon\" in the game (clicked at 1 s)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's script, so that an empty text really means a missing file
        // wherever the case stands in the table.
        fs::remove(dir / "script.jsonl");
        if (!c.text.empty()) WriteScript(c.text);
        Options o = Headless(2);
        o.script = (dir / "script.jsonl").string();
        testing::internal::CaptureStderr();
        const int status = HeadlessDriver::Run(o);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1) << "the run fails after it has run";
        const auto lines = Journal();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back()["event"], "summary");
        // Two seconds are about 120 frames, so more than 100 shows that a script fault does not
        // cut the run short.
        EXPECT_GT(lines.back()["frames"].get<int>(), 100) << "the run itself still runs";
        const auto errors = Events(lines, "script_error");
        // This also requires each run to start its journal afresh: if lines were appended, the
        // second case would find two errors.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0]["file"], o.script);
        EXPECT_EQ(errors[0]["line"], c.line);
        EXPECT_EQ(errors[0]["reason"], c.reason);
        const std::string where = c.line > 0 ? "line " + std::to_string(c.line) + ": " : "";
        EXPECT_NE(err.find("coverun: script " + o.script + ": " + where + c.reason + "\n"), std::string::npos) << err;
    }
}

TEST_F(HeadlessRunTest, AClickThatOnlyMissesItsMomentIsAWarningNotAFailure) {
    // The skins store's close button exists but is not shown before the store opens.
    WriteScript("{\"t\":2,\"click\":\"StoreCloseButton\"}\n");
    Options o = Headless(3);
    o.script = (dir / "script.jsonl").string();
    EXPECT_EQ(HeadlessDriver::Run(o), 0);
    const auto lines = Journal();
    EXPECT_TRUE(Events(lines, "script_error").empty());
    int warned = 0;
    // The whole text is compared and counted, so a warning repeated on later frames would fail the
    // test as well.
    for (const auto& l : Events(lines, "log")) warned += l["text"] == "Script line 1: no visible UI element named \"StoreCloseButton\" at 2 s" ? 1 : 0;
    EXPECT_EQ(warned, 1);
}

TEST_F(HeadlessRunTest, ScriptedFocusChangesReachThePauseHandlerAsTheWindowsDo) {
    // The second "true" comes with no loss of focus before it. It must change nothing: counted as
    // a return, it would make three sessions and three play dates instead of two.
    WriteScript(
        "{\"t\":2,\"focus\":false}\n"
        "{\"t\":3,\"focus\":true}\n"
        "{\"t\":3.5,\"focus\":true}\n");
    Options o = Headless(5);
    o.script = (dir / "script.jsonl").string();
    ASSERT_EQ(HeadlessDriver::Run(o), 0);
    const auto lines = Journal();
    int sessions = 0, playDates = 0;
    for (const auto& a : Events(lines, "analytics")) sessions += a["name"] == "new_session" ? 1 : 0;
    for (const auto& h : Events(lines, "hub")) playDates += h["method"] == "setLastPlayDate" ? 1 : 0;
    EXPECT_EQ(sessions, 2) << "the start, and the return to the foreground once";
    EXPECT_EQ(playDates, 2);
}

TEST_F(HeadlessRunTest, TheJournalSaysWhatReallyHappenedToTheHubAndToAbortedRequests) {
    // A collector that takes the request and answers only when the test ends.
    std::atomic<bool> release{false};
    httplib::Server held;
    held.Post(R"(.*)", [&](const httplib::Request&, httplib::Response& res) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        res.status = 204;
    });
    // The port is bound before the serving thread starts, so its number is known in time for the
    // overlay file.
    const int port = held.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { held.listen_after_bind(); });
    std::ofstream(dir / "overlay.json") << json{{"measurement_endpoint", "http://127.0.0.1:" + std::to_string(port) + "/mp/collect"}}.dump();
    WriteScript("{\"t\":3,\"click\":\"TapToPlayButton\"}\n");  // the heartbeat follows two minutes later
    // The click at 3 s puts the heartbeat at about 123 s, so a run of 130 s ends while the
    // collector is still holding that request.
    Options o = Headless(130);
    o.script = (dir / "script.jsonl").string();
    o.settings = (dir / "overlay.json").string();
    const int status = HeadlessDriver::Run(o);
    // The order matters: the handler loops until release is set, so stopping and joining first
    // would wait on it forever. The status is asserted only after the join, because returning
    // early with a joinable std::thread would terminate the whole test program.
    release = true;
    held.stop();
    serving.join();
    // The overlay's settings belong to the process and the fixture's teardown does not reset them.
    // Without this, later tests would still send to the stopped collector.
    Platform::Application::BuildSettings::ResetForTests();
    ASSERT_EQ(status, 0);

    const auto lines = Journal();
    ASSERT_EQ(lines.back()["event"], "summary");
    std::size_t aborted = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The test for "error" has to come before the comparison, since requests that did not fail
        // may lack that member.
        if (lines[i]["event"] != "http" || !lines[i].contains("error") || lines[i]["error"] != "the request was aborted") continue;
        ++aborted;
        EXPECT_LT(i, lines.size() - 1) << "before the summary";
        EXPECT_GT(lines[i]["t"].get<double>(), 120.0) << "at the time it was aborted";
        EXPECT_GT(lines[i]["ms"].get<double>(), 0.0);
    }
    EXPECT_EQ(aborted, 1u);
    // No hub store in this data directory: the play date was not written, and the journal says so.
    const auto hub = Events(lines, "hub");
    const auto playDate = std::find_if(hub.begin(), hub.end(), [](const json& h) { return h["method"] == "setLastPlayDate"; });
    ASSERT_NE(playDate, hub.end());
    EXPECT_EQ((*playDate)["result"], false);
}

TEST_F(HeadlessRunTest, AWrittenPlayDateIsJournaledAsWritten) {
    // Creates the store and signs a player in, which is what the run without a hub store lacked.
    // The temporary is destroyed at the end of the statement, before the game opens the same file.
    Platform::AndroidBridge::Desktop::HubStore(dir / "hub.sqlite3", Platform::AndroidBridge::Desktop::HubStore::Access::Create,
                                               Platform::AndroidBridge::Desktop::HubStore::TOOL_BUSY_TIMEOUT)
        .SignIn("player-1", "");
    // No script is needed: the play date is already sent at the start, so one second is enough.
    ASSERT_EQ(HeadlessDriver::Run(Headless(1)), 0);
    const auto hub = Events(Journal(), "hub");
    const auto playDate = std::find_if(hub.begin(), hub.end(), [](const json& h) { return h["method"] == "setLastPlayDate"; });
    ASSERT_NE(playDate, hub.end());
    EXPECT_EQ((*playDate)["result"], true);
}

}  // namespace
}  // namespace App
