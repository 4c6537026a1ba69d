// Whole runs of the game binary against what an attacker or a broken machine can put in its
// way: text that is not UTF-8 in every table of the hub's store and in every server answer,
// player files that are FIFOs, and a file-size limit. The game is a child process here, so a
// crash, a hang or a death by signal shows as a failed run rather than taking the tests down.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Support/LoopbackServer.h"
#include "Platform/AndroidBridge/Desktop/HubStore.h"
#include "Platform/Json/JsonRecord.h"
#include "Platform/Prefs/StoreTestDir.h"
#include "Support/TestPaths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Platform::AndroidBridge::Desktop::HubStore;
using namespace std::chrono_literals;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Exit {
    bool exited = false;  // false: a signal ended it, or it was still running at the deadline
    int status = -1;
    int signal = 0;
    std::chrono::milliseconds took{};
};

// Runs the game with `args`; `whileRunning` is called once it is started (for a signal).
Exit RunGame(const std::vector<std::string>& args, std::chrono::seconds deadline, const std::function<void(pid_t)>& whileRunning = nullptr) {
    std::vector<std::string> all = {std::string(COVERUN_BINARY_DIR) + "/coverun"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    Exit e;
    if (spawned != 0) return e;
    if (whileRunning) whileRunning(pid);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            e.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            return e;
        }
        std::this_thread::sleep_for(10ms);
    }
    e.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    e.exited = WIFEXITED(status);
    e.status = e.exited ? WEXITSTATUS(status) : -1;
    e.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return e;
}

// Every line must be strict JSON (the parser refuses text that is not UTF-8).
std::vector<json> StrictLines(const fs::path& file) {
    std::vector<json> lines;
    std::istringstream in(ReadAll(file));
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        json j = json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << file.filename() << ": " << line;
        lines.push_back(std::move(j));
    }
    return lines;
}

int CountLogs(const std::vector<json>& journal, const std::string& fragment) {
    int n = 0;
    for (const auto& l : journal) {
        if (l["event"] == "log" && l["text"].get<std::string>().find(fragment) != std::string::npos) ++n;
    }
    return n;
}

// Answers everything with bytes that are not UTF-8 (and not JSON either).
class HostileServer : public CoverunTest::LoopbackServer {
public:
    HostileServer() {
        const auto hostile = [](const httplib::Request&, httplib::Response& res) { res.set_content(std::string("{\"user\":\"\xFF\xFE\",\"data\":\"\xC0\xAF\"}"), "application/json"); };
        server_.Post(R"(.*)", hostile);
        server_.Get(R"(.*)", hostile);
        Listen();
    }
};

// A hub store as any app may leave it: every text column of every table holds a byte that is
// not UTF-8 (written with SQLite directly, since hublo refuses such text).
void WriteHostileHubStore(const fs::path& dataDir) {
    {
        HubStore store(dataDir / "hub.sqlite3", HubStore::Access::Create, HubStore::TOOL_BUSY_TIMEOUT);
        store.SignIn("player-1", "FRIEND42");
        store.ImportGames(HubStore::ParseGameList(R"([{"bundle":"com.ferrox.coverun","title":"CoveRun"},{"bundle":"com.ferrox.other","title":"Other"}])"));
        store.SetLastPlayDate("com.ferrox.other", 1700000000);
        store.SetFire("com.ferrox.other", std::nullopt, "hublo");
        store.SetInterstitialDate("com.ferrox.other", 1700000000, 60);
        store.RegisterApp("com.ferrox.other", {"/bin/true"});
        store.RecordAction({1700000000, "com.ferrox.other", json{{"action", "TapJoy"}}});
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dataDir / "hub.sqlite3").c_str(), &db), SQLITE_OK);
    const char* updates[] = {
        "UPDATE identity SET user_id = CAST(X'706c61796572ff' AS TEXT), ref_code = CAST(X'46c0af' AS TEXT)",
        ("UPDATE games SET record = CAST(X'7b2262756e646c65223a22636f6d2e666572726f782e6f74686572222c227469746c65223a224f74ff227d' AS TEXT) "
         "WHERE bundle = 'com.ferrox.other'"),
        "INSERT INTO games(position, bundle, record) VALUES (7, CAST(X'636f6d2efe' AS TEXT), CAST(X'7b7d' AS TEXT))",
        "UPDATE play_dates SET bundle = CAST(X'636f6d2e666572726f782e6f74686572ff' AS TEXT)",
        "UPDATE fire SET bundle = CAST(X'636f6d2e666572726f782e6f74686572ff' AS TEXT), set_by = CAST(X'ff' AS TEXT)",
        "UPDATE interstitial_dates SET bundle = CAST(X'636f6d2e666572726f782e636f766572756eff' AS TEXT)",
        "UPDATE apps SET argv = CAST(X'5b222fff225d' AS TEXT)",
        "UPDATE actions SET package = CAST(X'ff' AS TEXT), extras = CAST(X'7b2261223a22ff227d' AS TEXT)",
    };
    for (const char* sql : updates) EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class HostileInputRun : public ::testing::Test {
protected:
    fs::path Data() const { return dir / "data"; }
    fs::path JournalFile() const { return dir / "journal.jsonl"; }
    std::vector<std::string> Headless(const std::string& seconds) const {
        return {"--headless", "--seed", "3", "--seconds", seconds, "--data-dir", Data().string(), "--journal", JournalFile().string()};
    }
    StoreTest::TempDir dir;
};

TEST_F(HostileInputRun, TextThatIsNotUtf8InTheHubStoreAndInEveryAnswerNeverStopsTheGame) {
    fs::create_directories(Data());
    WriteHostileHubStore(Data());
    HostileServer server;
    // A remote document whose texts hold bytes that are not UTF-8, then servers that answer so.
    std::ofstream(dir / "remote.json", std::ios::binary) << "{\"ad_setup\":\"{\\\"Inter shutdown period\\\":\\\"\xFF\\\"}\",\"apps\":\"\xFE\"}";
    std::ofstream(dir / "file-config.json") << json{{"remote_config_url", "file://" + (dir / "remote.json").string()}}.dump();
    std::ofstream(dir / "servers.json") << json{{"remote_config_url", server.Url("/config")},
                                                {"hub_backend_url", server.Url("")},
                                                {"ad_reward_url", server.Url("/")},
                                                {"measurement_endpoint", server.Url("/mp/collect")},
                                                {"analytics_collector_url", server.Url("/analytics/batch")}}
                                               .dump();
    // The collector's first upload waits 5 s of real time.
    for (const auto& [overlay, seconds] : {std::pair{"file-config.json", "2"}, std::pair{"servers.json", "7"}}) {
        SCOPED_TRACE(overlay);
        std::vector<std::string> args = Headless(seconds);
        args.insert(args.end(), {"--realtime", "--settings", (dir / overlay).string()});
        const Exit e = RunGame(args, 60s);
        ASSERT_TRUE(e.exited) << "ended by signal " << e.signal;
        EXPECT_EQ(e.status, 0);

        const auto journal = StrictLines(JournalFile());
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.back()["event"], "summary");
        EXPECT_EQ(CountLogs(journal, "[Json] Text that is not valid UTF-8 was written with U+FFFD"), 1) << "said once per run";
        EXPECT_GE(CountLogs(journal, "--> UserID: player\xEF\xBF\xBD"), 1);
        EXPECT_TRUE(Platform::Json::IsUtf8(ReadAll(Data() / "coverun.log")));
        const auto events = StrictLines(Data() / "analytics" / "events.jsonl");
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0]["params"][0], json::parse(R"({"name":"user_id","string_value":"player\ufffd"})"));
        fs::remove_all(Data() / "analytics");
    }
}

TEST_F(HostileInputRun, FifosForPlayerFilesAreSetAsideAndASigtermDuringStartUpEndsTheGamePromptly) {
    fs::create_directories(Data());
    ASSERT_EQ(::mkfifo((Data() / "save.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((Data() / "prefs.json").c_str(), 0600), 0);
    // A configuration server that accepts and never answers keeps the start-up waiting.
    httplib::Server silent;
    silent.Get(R"(.*)", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(3s);
        res.status = 503;
    });
    const int port = silent.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { silent.listen_after_bind(); });
    std::ofstream(dir / "overlay.json") << json{{"remote_config_url", "http://127.0.0.1:" + std::to_string(port) + "/config"}}.dump();

    std::vector<std::string> args = Headless("60");
    args.insert(args.end(), {"--settings", (dir / "overlay.json").string()});
    const Exit e = RunGame(args, 20s, [](pid_t pid) {
        std::this_thread::sleep_for(700ms);
        kill(pid, SIGTERM);
    });
    silent.stop();
    serving.join();
    ASSERT_TRUE(e.exited) << (e.signal ? "ended by signal " + std::to_string(e.signal) : std::string("still running at the deadline"));
    EXPECT_EQ(e.status, 0);
    EXPECT_LT(e.took, 5s) << "SIGTERM during start-up ends the run promptly";
    const auto journal = StrictLines(JournalFile());
    EXPECT_EQ(CountLogs(journal, "save.json cannot be used (is a FIFO, not a regular file); it was set aside as save.json.corrupt-"), 1);
    EXPECT_EQ(CountLogs(journal, "prefs.json cannot be used (is a FIFO, not a regular file); it was set aside as prefs.json.corrupt-"), 1);
    EXPECT_EQ(CountLogs(journal, "Quitting on SIGTERM"), 1);
}

TEST_F(HostileInputRun, AFileSizeLimitEndsInALogLineAndAKeptSaveNotADeathBySignal) {
    fs::create_directories(Data());
    const std::string save = R"({"format":1,"objects":{"Level Number":{"type":"int","value":4}}})";
    std::ofstream(Data() / "save.json") << save;
    std::ofstream(Data() / "coverun.log") << std::string(4000, '.') << "\n";
    // The journal goes through a FIFO, which no file-size limit applies to.
    ASSERT_EQ(::mkfifo(JournalFile().c_str(), 0600), 0);
    std::string journalText;
    std::thread reader([&] {
        std::ifstream in(JournalFile(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        journalText = s.str();
    });
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;  // `ulimit -f 4`: the log reaches it in its first lines
    // The child inherits the limit; this process writes nothing while it is set.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Exit e = RunGame(Headless("3"), 30s, [&](pid_t) { setrlimit(RLIMIT_FSIZE, &saved); });
    reader.join();
    ASSERT_TRUE(e.exited) << "ended by signal " << e.signal;
    EXPECT_EQ(e.status, 0);
    fs::remove(JournalFile());
    std::ofstream(JournalFile(), std::ios::binary) << journalText;
    const auto journal = StrictLines(JournalFile());
    EXPECT_EQ(CountLogs(journal, "[Log] Cannot write " + (Data() / "coverun.log").string() + " (File too large)"), 1);
    EXPECT_EQ(ReadAll(Data() / "save.json"), save) << "the save is kept";
    EXPECT_EQ(journal.back()["event"], "summary");
}

}  // namespace
