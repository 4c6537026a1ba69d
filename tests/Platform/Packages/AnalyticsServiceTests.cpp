// The analytics-events service on real files in a temporary data directory, uploading to a
// devserver on loopback: typed events, the app-instance id and its three outcomes, torn files,
// batches, retries, and no duplicates when an upload is repeated after a crash.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/AnalyticsService.h"
#include "Platform/Prefs/AtomicFile.h"
#include "Support/TestDevServer.h"
#include "Support/WorldPump.h"

namespace Platform::Packages {
namespace {

namespace fs = std::filesystem;
using Application::BuildSettings;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Reads an event file line by line. A line that does not parse is kept as a discarded value
// instead of throwing, so torn lines still count and hold their position. Blank lines are skipped,
// and a file that cannot be opened gives an empty list.
std::vector<Json> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<Json> out;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) out.push_back(Json::parse(line, nullptr, false));
    }
    return out;
}

// Gives each test its own data directory, build settings and world. The service belongs to the
// world, while its files belong to the directory, so replacing the world alone acts as a restart.
// No collector address is set until a test calls UseCollector.
class AnalyticsServiceTest : public ::testing::Test {
protected:
    // The directory and the package identifier are set before the world exists, so a service
    // created in it finds them from its first call.
    void SetUp() override {
        dir = DevserverTest::UniqueTempDir("coverun-analytics");
        Application::Paths::SetDataDir(dir);
        BuildSettings::ResetForTests();
        BuildSettings::Set("package_identifier", "com.ferrox.coverun");
        world = std::make_unique<Engine::World>();
    }
    // The world goes first, while the server, the settings and the directory it uses are still
    // there. Removal takes an error code, so a failed cleanup does not throw out of the teardown.
    void TearDown() override {
        world.reset();
        peer.reset();
        BuildSettings::ResetForTests();
        Application::Paths::SetDataDir({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A fresh world and service over the same files: what a restart of the game sees.
    AnalyticsService& Restart() {
        // The old world is destroyed before the new one is built, so two services never work on
        // the same files at once. References taken from Service() earlier are dead after this.
        world.reset();
        world = std::make_unique<Engine::World>();
        return Service();
    }
    AnalyticsService& Service() { return world->Service<AnalyticsService>(); }
    // Starts a devserver that misbehaves as the faults say and points the collector address at it.
    // A second call replaces the server, so its stored events start from none.
    void UseCollector(std::vector<Devserver::Fault> faults = {}) {
        peer = std::make_unique<DevserverTest::TestDevServer>(std::move(faults));
        BuildSettings::Set("analytics_collector_url", peer->Base() + "/analytics/batch");
    }
    // Asks the devserver how many distinct events it holds. That differs from Records, which lists
    // the requests, so a repeated upload adds a record but no stored event.
    std::size_t Stored() const { return peer->Get("/records/events")["events"].size(); }
    // Asks for the id and checks that the answer comes on a later frame, not inside the call. The
    // continuation writes into this method's locals, so the one frame pumped here has to deliver
    // it before the return.
    AnalyticsInstanceIdResult AskId() {
        bool called = false;
        AnalyticsInstanceIdResult got;
        Service().GetAnalyticsInstanceIdAsync().ContinueWithOnMainThread([&](const AnalyticsInstanceIdResult& r) {
            called = true;
            got = r;
        });
        EXPECT_FALSE(called) << "the answer never comes inside the call";
        world->Frame(1.0f / 60.0f);
        EXPECT_TRUE(called);
        return got;
    }

    // Declared first, so it is destroyed last and captures the log of the whole test, restarts
    // included.
    Engine::LogCapture log;
    fs::path dir;
    std::unique_ptr<DevserverTest::TestDevServer> peer;  // outlives the world (see WebRequestTests)
    std::unique_ptr<Engine::World> world;
};

TEST_F(AnalyticsServiceTest, EventsAreStoredWithTheirTypes) {
    // This is 2^53 + 1. A double can hold only 9007199254740992 or 9007199254740994 next to it, so
    // passing through one anywhere would change the last digit.
    const std::int64_t big = 9007199254740993LL;  // not exact as a double
    Service().LogEvent("two_min_event", {{"bundle", "com.ferrox.coverun"}, {"timestamp", big}, {"ratio", 0.1}, {"count", 3}});
    Service().LogEvent("new_session", {});
    // The file is read while the service is still running, so LogEvent must have written its line
    // by the time it returns.
    const auto lines = Lines(dir / "analytics" / "events.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["seq"], 1);
    EXPECT_EQ(lines[1]["seq"], 2);
    EXPECT_EQ(lines[0]["name"], "two_min_event");
    EXPECT_EQ(lines[0]["id"].get<std::string>().size(), 32u);
    // Whole numbers and fractions go under different keys, int_value and double_value, which is
    // how the type survives the file. The comparison also fixes the order of the parameters.
    EXPECT_EQ(lines[0]["params"], Json::parse(R"([{"name":"bundle","string_value":"com.ferrox.coverun"},{"name":"timestamp","int_value":9007199254740993},
                                                  {"name":"ratio","double_value":0.1},{"name":"count","int_value":3}])"));

    const auto& unsent = Restart().EventLog().Unsent();
    ASSERT_EQ(unsent.size(), 2u);
    ASSERT_EQ(unsent[0].parameters.size(), 4u);
    EXPECT_EQ(std::get<std::int64_t>(unsent[0].parameters[1].GetValue()), big);
    EXPECT_TRUE(unsent[0].parameters[2].IsDouble());
    Service().LogEvent("after_restart", {});
    // Numbering goes on from the two events in the file: a new service must not start at 1 again.
    EXPECT_EQ(Service().EventLog().Unsent().back().seq, 3);
}

TEST_F(AnalyticsServiceTest, TheAppInstanceIdIsAnsweredLaterAndKept) {
    const auto first = AskId();
    ASSERT_FALSE(first.faulted);
    ASSERT_TRUE(first.id);
    EXPECT_EQ(first.id->size(), 32u);
    EXPECT_EQ(first.id->find_first_not_of("0123456789abcdef"), std::string::npos);
    const auto again = AskId();
    EXPECT_EQ(again.id, first.id);
    Restart();
    // The service that answered before is gone, so the same id can only come from disk.
    EXPECT_EQ(AskId().id, first.id) << "the id survives a restart";
}

TEST_F(AnalyticsServiceTest, TheIdQueryHasThreeOutcomes) {
    Service().SetAnalyticsCollectionEnabled(false);
    const auto off = AskId();
    // Switched off is not an error: the answer has no id, but it is not faulted either. The
    // failure further down differs in exactly this flag.
    EXPECT_FALSE(off.faulted);
    EXPECT_FALSE(off.id);
    Service().LogEvent("dropped_while_off", {});
    EXPECT_FALSE(fs::exists(dir / "analytics" / "events.jsonl"));

    // The analytics directory cannot be made: the query fails with the reason.
    world.reset();
    fs::remove_all(dir / "analytics");
    // A plain file under the directory's name makes creating it fail for every user, where removed
    // permissions would not stop root.
    std::ofstream(dir / "analytics") << "a file where the directory belongs";
    world = std::make_unique<Engine::World>();
    // The query now gets as far as the disk, so the switch turned off in the first world is not in
    // force in this one.
    const auto failed = AskId();
    EXPECT_TRUE(failed.faulted);
    EXPECT_FALSE(failed.id);
    EXPECT_NE(failed.error.find("app instance id"), std::string::npos) << failed.error;
    Service().LogEvent("cannot_be_stored", {});  // logged, not raised
    EXPECT_TRUE(log.ContainsFragment("[Analytics] Cannot use"));
}

TEST_F(AnalyticsServiceTest, AnUnreadableIdIsSetAsideAndReplaced) {
    fs::create_directories(dir / "analytics");
    std::ofstream(dir / "analytics" / "app_instance_id") << "not an id\n";
    const auto r = AskId();
    ASSERT_TRUE(r.id);
    EXPECT_EQ(r.id->size(), 32u);
    EXPECT_TRUE(log.Contains("[Analytics] The stored app instance id is unreadable; a new one replaces it"));
    bool setAside = false;
    // The unreadable file is kept under another name. Only "corrupt" in that name is checked, so
    // the rest of it may change.
    for (const auto& e : fs::directory_iterator(dir / "analytics")) setAside = setAside || e.path().filename().string().find("corrupt") != std::string::npos;
    EXPECT_TRUE(setAside);
}

TEST_F(AnalyticsServiceTest, ATornLastLineCostsOnlyItself) {
    fs::create_directories(dir / "analytics");
    {
        std::ofstream out(dir / "analytics" / "events.jsonl");
        out << R"({"seq":1,"id":"0123456789abcdef0123456789abcdef","ts":1,"name":"kept","params":[]})" << "\n";
        // The torn line has no newline at its end, as after a write cut short.
        out << R"({"seq":2,"id":"0123456789ab)";  // the game was killed mid-write
    }
    EXPECT_EQ(Service().EventLog().Unsent().size(), 1u);
    EXPECT_TRUE(log.ContainsFragment("Skipped 1 unreadable event line(s)"));
    Service().LogEvent("next", {});
    const auto lines = Lines(dir / "analytics" / "events.jsonl");
    // The new event must start on a line of its own. Appended straight to the torn text it would
    // become part of an unreadable line and be lost as well.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[1].is_discarded());
    EXPECT_EQ(lines[2]["name"], "next");
    // The torn line cannot be read, so its number was never taken up and 2 is given out again.
    EXPECT_EQ(lines[2]["seq"], 2);
}

TEST_F(AnalyticsServiceTest, EventsAreUploadedInBatchesAndAcknowledged) {
    UseCollector();
    // Without a flush delay the uploader need not wait for more events, which keeps the test
    // short.
    Service().Uploader().SetFlushDelay(0ms);
    for (int i = 0; i < 250; ++i) Service().LogEvent("level_event", {{"index", i}});
    ASSERT_TRUE(WebTest::PumpUntil(*world, [&] { return Service().EventLog().Unsent().empty(); }));
    EXPECT_EQ(Stored(), 250u);
    EXPECT_EQ(peer->Records("/analytics/batch").size(), 3u) << "100 + 100 + 50";
    // The cursor holds the number of the last acknowledged event, not a count. The two agree here
    // because numbering began at 1.
    EXPECT_EQ(Json::parse(std::ifstream(dir / "analytics" / "upload_cursor.json"))["uploaded_through"], 250);
    EXPECT_EQ(Restart().EventLog().Unsent().size(), 0u) << "nothing is offered twice after a clean run";
}

TEST_F(AnalyticsServiceTest, AnUploadRepeatedAfterACrashStoresNothingTwice) {
    UseCollector();
    Service().Uploader().SetFlushDelay(0ms);
    for (int i = 0; i < 5; ++i) Service().LogEvent("e", {{"i", i}});
    ASSERT_TRUE(AskId().id);  // the id file exists, so the failure below hits the cursor
    // The collector takes the batch, then the game dies before its progress is on disk.
    Prefs::AtomicFile::FailNextWriteForTests(Prefs::AtomicFile::Step::Rename, EIO);
    // Waiting for the uploader to be idle as well makes sure that it has handled the answer and
    // tried to write the cursor before the restart.
    ASSERT_TRUE(WebTest::PumpUntil(*world, [&] { return Stored() == 5u && !Service().Uploader().Busy(); }));
    EXPECT_EQ(Service().EventLog().Unsent().size(), 5u);
    EXPECT_TRUE(log.ContainsFragment("Cannot store the upload progress"));

    Restart().Uploader().SetFlushDelay(0ms);
    // No frame runs between the restart and this call, so the five old events and the new one go
    // up in one batch. That is why the collector reports "1 new, 5 already stored".
    Service().LogEvent("e", {{"i", 5}});
    ASSERT_TRUE(WebTest::PumpUntil(*world, [&] { return Service().EventLog().Unsent().empty(); }));
    EXPECT_EQ(Stored(), 6u) << "the five repeated events are stored once";
    EXPECT_EQ(peer->Records("/analytics/batch").back()["detail"], "1 new, 5 already stored");
}

TEST_F(AnalyticsServiceTest, FailedUploadsAreRetriedAndRefusedOnesDropped) {
    UseCollector({DevserverTest::MakeFault("500@/analytics/batch")});
    Service().Uploader().SetFlushDelay(0ms);
    Service().LogEvent("e", {});
    ASSERT_TRUE(WebTest::PumpUntil(*world, [&] { return Service().Uploader().ConsecutiveFailures() == 1; }));
    EXPECT_TRUE(log.ContainsFragment("failed (HTTP/1.1 500 Internal Server Error); retrying in 2 s"));
    // The failed batch stays queued; with the fault gone, the retry about 2 s later delivers it.
    peer->Server().SetFaults({});
    ASSERT_TRUE(WebTest::PumpUntil(*world, [&] { return Service().EventLog().Unsent().empty(); }));
    EXPECT_EQ(Stored(), 1u);

    // The collector refuses what it cannot take (no app id): sending it again cannot help.
    BuildSettings::Set("package_identifier", "");
    Service().LogEvent("refused", {});
    ASSERT_TRUE(WebTest::PumpUntil(*world, [&] { return Service().EventLog().Unsent().empty(); }));
    EXPECT_TRUE(log.ContainsFragment("[Analytics] The collector refused 1 event(s)"));
    // The queue is empty and yet the stored count has not moved, so the event was dropped and not
    // delivered.
    EXPECT_EQ(Stored(), 1u);
    // A refusal is a final answer, so it must not count as a failure and delay the next upload.
    EXPECT_EQ(Service().Uploader().ConsecutiveFailures(), 0);
}

TEST_F(AnalyticsServiceTest, TheFileIsCompactedOnceAcknowledgedEventsPileUp) {
    UseCollector();
    Service().Uploader().SetFlushDelay(0ms);
    // Ten more than the threshold, so that acknowledged events pass it and the file is rewritten.
    const int n = static_cast<int>(AnalyticsEventLog::COMPACT_AFTER) + 10;
    for (int i = 0; i < n; ++i) Service().LogEvent("e", {{"i", i}});
    // This takes many batches, one request each, hence the longer limit.
    ASSERT_TRUE(WebTest::PumpUntil(*world, [&] { return Service().EventLog().Unsent().empty(); }, 60s));
    EXPECT_LT(Lines(dir / "analytics" / "events.jsonl").size(), AnalyticsEventLog::COMPACT_AFTER);
    Restart().LogEvent("next", {});
    // The compacted lines no longer show the highest number used, so it has to be recovered some
    // other way. Starting low again would put new events at or below the upload cursor, among
    // those already sent.
    EXPECT_EQ(Service().EventLog().Unsent().back().seq, n + 1) << "numbering goes on after compaction";
}

}  // namespace
}  // namespace Platform::Packages

// ---- Hostile limits: text, queue size, numbering, acknowledgements ----------------------

namespace Platform::Packages {
namespace {

TEST_F(AnalyticsServiceTest, TextThatIsNotUtf8IsStoredWithReplacementCharacters) {
    // One bad byte is in a value and one in a key, since both end up in the JSON line. The space
    // after \xFE also ends the hex escape.
    Service().LogEvent("new_session", {{"user_id", "player\xFF"}, {"bad\xFE key", 1}});
    const auto lines = Lines(dir / "analytics" / "events.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_FALSE(lines[0].is_discarded());
    // EF BF BD is U+FFFD in UTF-8: the bad byte is replaced and the text before it is kept.
    EXPECT_EQ(lines[0]["params"][0]["string_value"], "player\xEF\xBF\xBD");
    EXPECT_EQ(Restart().EventLog().Unsent().size(), 1u) << "the line reads back after a restart";
}

TEST_F(AnalyticsServiceTest, TheQueueKeepsTheNewestEventsAndCountsWhatItDrops) {
    constexpr std::size_t cap = AnalyticsEventLog::MAX_UNSENT;
    fs::create_directories(dir / "analytics");
    {
        // An earlier build let the queue grow while the player was offline.
        std::ofstream out(dir / "analytics" / "events.jsonl");
        // Writes 10050 events for a limit of 10000. Opening the file drops the oldest 50, so the
        // first one kept is number 51.
        for (std::size_t seq = 1; seq <= cap + 50; ++seq) {
            out << R"({"seq":)" << seq << R"(,"id":"0123456789abcdef0123456789abcdef","ts":1,"name":"old","params":[]})" << "\n";
        }
    }
    fs::permissions(dir / "analytics" / "events.jsonl", fs::perms(0644));
    const auto& unsent = Service().EventLog().Unsent();
    ASSERT_EQ(Service().EventLog().Dropped(), 50);  // opened by the first call
    EXPECT_EQ(fs::status(dir / "analytics" / "events.jsonl").permissions() & fs::perms::all, fs::perms(0600)) << "private from now on";
    EXPECT_EQ(unsent.size(), cap);
    EXPECT_EQ(unsent.front().seq, 51);
    EXPECT_EQ(log.CountContaining("[Analytics] The event queue is full (10000 events): the oldest are dropped; 50 dropped in this run"), 1);

    // Full: the oldest tenth makes room at once.
    Service().LogEvent("newest", {});
    // Of 10000 events the oldest 1000 go and the new one is added, which leaves 9001. The front
    // moves from 51 to 1051 and the dropped count from 50 to 1050. Making room for many at once
    // means the next 999 events fit without another drop.
    EXPECT_EQ(Service().EventLog().Unsent().size(), cap - cap / 10 + 1);
    EXPECT_EQ(Service().EventLog().Unsent().front().seq, static_cast<std::int64_t>(51 + cap / 10));
    EXPECT_EQ(Service().EventLog().Unsent().back().name, "newest");
    EXPECT_EQ(Service().EventLog().Dropped(), static_cast<std::int64_t>(50 + cap / 10));
    EXPECT_EQ(log.CountContaining("1050 dropped in this run"), 1);
    // The drop has to reach the file too, or the restart would bring the old events back.
    const auto& again = Restart().EventLog().Unsent();
    EXPECT_EQ(again.size(), cap - cap / 10 + 1) << "what was dropped stays dropped";
    EXPECT_EQ(again.front().seq, static_cast<std::int64_t>(51 + cap / 10));
}

TEST_F(AnalyticsServiceTest, NumbersAtTheirLimitAreRenumberedNotWrapped) {
    struct Case {
        const char* what;
        std::string cursor;  // empty: none
        std::string events;
        std::size_t unsent;  // events offered after the restart, the new one included
    };
    // The largest signed 64-bit number. The next event would need one more, which overflows.
    const std::string maxSeq = "9223372036854775807";
    const Case cases[] = {
        {"the cursor at the limit", R"({"uploaded_through":)" + maxSeq + "}", "", 1},
        {"an event at the limit", "", R"({"seq":)" + maxSeq + R"(,"id":"0123456789abcdef0123456789abcdef","ts":1,"name":"last","params":[]})" "\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The old service must be gone before its directory is deleted and filled with the files
        // of this case.
        world.reset();
        fs::remove_all(dir / "analytics");
        fs::create_directories(dir / "analytics");
        if (!c.cursor.empty()) std::ofstream(dir / "analytics" / "upload_cursor.json") << c.cursor;
        std::ofstream(dir / "analytics" / "events.jsonl") << c.events;
        world = std::make_unique<Engine::World>();
        Service().LogEvent("next", {});
        const auto& unsent = Service().EventLog().Unsent();
        ASSERT_EQ(unsent.size(), c.unsent);
        for (const auto& e : unsent) EXPECT_GT(e.seq, 0);
        EXPECT_EQ(unsent.back().name, "next");
        // Numbering starts over at 1. With only the cursor at the limit the new event gets 1; with
        // an old event in the file that one becomes 1 and the new one 2.
        EXPECT_EQ(unsent.back().seq, static_cast<std::int64_t>(c.unsent));
        // The old cursor must not outlive the renumbering: it would cover the small new numbers,
        // and the events would count as uploaded.
        EXPECT_EQ(Restart().EventLog().Unsent().size(), c.unsent) << "nothing is lost across the restart";
        EXPECT_TRUE(log.ContainsFragment("[Analytics] Event numbers reached " + maxSeq));
    }
}

TEST(AnalyticsAcknowledgement, OnlyAnAnswerThatCountsEveryEventAcknowledges) {
    // The answer is for a batch of 3, and accepted plus duplicates must come to exactly that: 3 +
    // 0 and 1 + 2 do, 2 + 0 does not. -1 + 4 also makes 3 but is refused for the negative count,
    // and "3" is refused as text. A page from a captive portal must not pass either, since the
    // events would be dropped without having arrived.
    const std::pair<const char*, bool> cases[] = {
        {R"({"accepted":3,"duplicates":0})", true},
        {R"({"accepted":1,"duplicates":2})", true},
        {R"({"accepted":2,"duplicates":0})", false},
        {R"({"accepted":"3","duplicates":0})", false},
        {R"({"accepted":-1,"duplicates":4})", false},
        {R"({"ok":true})", false},
        {"[]", false},
        {"", false},
        {"{\"accepted\":", false},
        {"<html>captive portal</html>", false},
        {"\xFF\xFE", false},
    };
    for (const auto& [body, acknowledges] : cases) EXPECT_EQ(AnalyticsUploader::Acknowledges(body, 3), acknowledges) << body;
}

TEST_F(AnalyticsServiceTest, AnUnreadableAcknowledgementIsRetriedNotTakenAsUploaded) {
    for (const char* fault : {"badjson@/analytics/batch", "empty@/analytics/batch"}) {
        SCOPED_TRACE(fault);
        UseCollector({DevserverTest::MakeFault(fault)});
        // The restart gives each round a new uploader with no failures counted, and one that works
        // with the server just started.
        Restart().Uploader().SetFlushDelay(0ms);
        Service().LogEvent("e", {});
        ASSERT_TRUE(WebTest::PumpUntil(*world, [&] { return Service().Uploader().ConsecutiveFailures() == 1; }));
        EXPECT_EQ(Service().EventLog().Unsent().size(), 1u) << "the event waits for a real acknowledgement";
        EXPECT_TRUE(log.ContainsFragment("without an acknowledgement of them); retrying in 2 s"));
        peer->Server().SetFaults({});
        ASSERT_TRUE(WebTest::PumpUntil(*world, [&] { return Service().EventLog().Unsent().empty(); }));
        // Each round has its own server, so the count is 1 both times. It also shows that the
        // retry did not store the event twice.
        EXPECT_EQ(Stored(), 1u);
        // The world goes before the server here too, and the next round starts its new server
        // before it builds a world.
        world.reset();
        peer.reset();
    }
}

}  // namespace
}  // namespace Platform::Packages
