/*
 * Starts the game as child processes, kills them at random moments and checks that the files they
 * leave agree with what they reported. Run plans the routes, starts a local server and then takes
 * the trials one by one; a Trial owns one player's directory and keeps it across several launches.
 * After each launch that started, the stores are read back and compared with the state history and
 * with what the previous check saw. When a player is done, its analytics events are compared with
 * those the server received. Problems are collected in the shared report and do not stop the run,
 * except when the routes or the server cannot be set up.
 */
#include "crashtest/CrashHarness.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "Platform/AndroidBridge/Desktop/HubStore.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/ChildProcess.h"
#include "Platform/Application/Paths.h"
#include "Platform/Database/SqlStatement.h"
#include "Platform/Engine/Log.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/TemplateCore/AudioController.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/SaveInt.h"
#include "crashtest/RouteBook.h"
#include "crashtest/StateHistory.h"
#include "devserver/DevServer.h"

namespace CrashTest {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Platform::AndroidBridge::Desktop::HubStore;
using Clock = std::chrono::steady_clock;

namespace {

// Has to match a bundle in GAME_LIST, because the last play date is checked only for the game with
// this name.
constexpr const char* BUNDLE = "com.ferrox.coverun";
constexpr const char* USER = "crash-player";
constexpr const char* REF = "CRASH1";
// Two games are imported, and the read-back expects to find exactly two again; a change here needs
// the same change there.
constexpr const char* GAME_LIST = R"([{"bundle":"com.ferrox.coverun","name":"CoveRun"},{"bundle":"com.ferrox.tidepool","name":"Tidepool"}])";
// Applies only to children that are left to finish. One with a kill time waits no longer than that
// time.
constexpr int FINISH_TIMEOUT_S = 300;

// Wall-clock time, since it is compared with receipt times and play dates; durations use the
// steady Clock instead.
double UnixNow() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

struct Child {
    double startedAt = 0;  // Unix seconds
    // The upload cursor the last check found on disk. Events up to it were acknowledged before
    // this child started, so it must not send them again.
    std::int64_t cursorAtStart = 0;
};

// The child writes its standard output and error to `log`, appended.
Platform::Application::ChildProcess Spawn(const fs::path& self, const std::vector<std::string>& args, const fs::path& log) {
    Platform::Application::ChildProcess::Options options;
    options.argv = {self.string()};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.out = {Platform::Application::ChildProcess::Stream::Append, log};
    options.errorToOutput = true;
    return Platform::Application::ChildProcess(std::move(options));
}

// Stops at the first file whose name contains ".corrupt-" and returns its path through `which`. A
// directory that cannot be opened gives no entries and so returns false.
bool HasCorruptFiles(const fs::path& dir, std::string& which) {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) {
            which = e.path().string();
            return true;
        }
    }
    return false;
}

// The analytics queue as the restart finds it.
struct Queue {
    std::string instanceId;
    std::int64_t cursor = 0;
    std::vector<std::pair<std::int64_t, std::string>> events;  // seq, id, in file order
};

// Reads the three analytics files and adds what is wrong to `problems` instead of stopping, so one
// bad line does not hide the next. Missing files are no problem in themselves: they leave an empty
// id, a cursor of 0 and no events.
Queue ReadQueue(const fs::path& dataDir, std::vector<std::string>& problems) {
    Queue q;
    const fs::path dir = dataDir / "analytics";
    std::ifstream idFile(dir / "app_instance_id");
    std::getline(idFile, q.instanceId);
    if (std::ifstream cursorFile(dir / "upload_cursor.json"); cursorFile) {
        // Parsing without exceptions turns bad JSON into a discarded value, which the next line
        // reports.
        const Json c = Json::parse(cursorFile, nullptr, false);
        if (c.is_discarded() || !c.contains("uploaded_through") || !c["uploaded_through"].is_number_integer()) {
            problems.push_back("the upload cursor does not read back");
        } else {
            q.cursor = c["uploaded_through"].get<std::int64_t>();
        }
    }
    std::ifstream in(dir / "events.jsonl");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool complete = end != std::string::npos;
        // A last line without a newline runs to the end of the text; `start` then lands past the
        // end and the loop stops.
        if (!complete) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        const Json j = Json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("seq") || !j["seq"].is_number_integer() || !j.contains("id")) {
            // One write per line: a kill cannot cut one, so even the last must read.
            problems.push_back(std::string("an unreadable ") + (complete ? "" : "unfinished ") + "event line: " + line.substr(0, 80));
            continue;
        }
        const std::int64_t seq = j["seq"].get<std::int64_t>();
        // Each event must follow the one before it by exactly 1, while the first may have any
        // number. An unreadable line is not kept, so after 6, a broken 7 and then 8 this reports a
        // jump from 6 to 8 as well.
        if (!q.events.empty() && seq != q.events.back().first + 1) {
            problems.push_back("event sequence jumps from " + std::to_string(q.events.back().first) + " to " + std::to_string(seq));
        }
        q.events.emplace_back(seq, j["id"].get<std::string>());
    }
    // The cursor may equal the last event, when all are uploaded, but not exceed it: a cursor of
    // 12 with a last event of 10 means events were lost.
    if (!q.events.empty() && q.cursor > q.events.back().first) {
        problems.push_back("the upload cursor " + std::to_string(q.cursor) + " is past the last event " + std::to_string(q.events.back().first));
    }
    return q;
}

// Returns "ok" for a sound database, as SQLite's quick_check does, and otherwise an error text.
// The file is opened read-only, so the check cannot create or change it.
std::string QuickCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string verdict;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        verdict = "cannot open";
    } else {
        Platform::Database::SqlStatement check(db, "PRAGMA quick_check", [&](int, const std::string&) { verdict = sqlite3_errmsg(db); });
        if (check.Step()) verdict = check.Text(0);
    }
    // Needed after a failed open too, since SQLite normally hands back a handle even then. The
    // statement has left its scope by now; sqlite3_close refuses to close while one is still
    // unfinalized.
    sqlite3_close(db);
    return verdict;
}

// One player's directory and the checks on it. Prepare comes first, then any number of launches on
// the same files, and CheckCollector once at the end. The cursor, play date and event ids of
// earlier checks are remembered, so a value that goes backwards or changes between launches shows
// up.
class Trial {
public:
    Trial(int number, fs::path dir, const CrashSettings& settings, CrashReport& report)
        : number_(number), dir_(std::move(dir)), settings_(settings), report_(report) {}

    bool Prepare() {
        fs::create_directories(dir_);
        try {
            // Creates the store with a signed-in player and the game list before any child runs,
            // so every read-back can expect both to be there. The store object ends with this
            // block.
            HubStore store(dir_ / "hub.sqlite3", HubStore::Access::Create, HubStore::TOOL_BUSY_TIMEOUT);
            store.SignIn(USER, REF);
            store.ImportGames(HubStore::ParseGameList(GAME_LIST));
        } catch (const std::exception& e) {
            Problem(std::string("cannot make the hub store: ") + e.what());
            return false;
        }
        return true;
    }

    // One child's life: started, killed after `killAfterMs` (<0: left to finish), then checked.
    // True when it finished by itself.
    bool Launch(const std::vector<std::string>& baseArgs, int killAfterMs, std::uint64_t seed) {
        std::vector<std::string> args = baseArgs;
        // All children of a trial append to the same states file, so the history covers every
        // launch so far; only the seed differs.
        args.insert(args.end(), {"--data-dir", dir_.string(), "--states", (dir_ / "states.jsonl").string(), "--seed", std::to_string(seed)});
        Child child;
        // Taken before the child is spawned, so that even its first batch counts as received after
        // its start.
        child.startedAt = UnixNow();
        child.cursorAtStart = cursor_;
        Platform::Application::ChildProcess process = Spawn(settings_.self, args, dir_ / "children.log");
        ++report_.launches;
        if (!process.Started()) {
            Problem("cannot start a child: " + process.StartError());
            return false;
        }
        // Added only once the child has started. Its position is also the start number that
        // Problem prints.
        children_.push_back(child);
        const auto ended = process.WaitFor(std::chrono::milliseconds(killAfterMs >= 0 ? killAfterMs : FINISH_TIMEOUT_S * 1000));
        const bool finished = ended.has_value();
        if (!finished) {
            process.Kill();
            if (killAfterMs >= 0) ++report_.kills;
            else Problem("a child did not finish in " + std::to_string(FINISH_TIMEOUT_S) + " s");
        } else if (!ended->Succeeded()) {
            // A child that crashes or exits with an error is reported here, yet the method still
            // returns true, because the child ended by itself. Callers that need progress must
            // look at Level as well.
            Problem("a child ended with " + ended->Describe() + " (see " + (dir_ / "children.log").string() + ")");
        } else {
            ++report_.cleanExits;
        }
        CheckReadBack();
        return finished;
    }

    // Loads the player's files into this process through the game's own stores and compares them
    // with the history. Those stores are shared by the whole process, so they are reset around
    // each use to keep one trial's values out of the next.
    void CheckReadBack() {
        ++report_.restartsChecked;
        using namespace Platform;
        const StateHistory history = StateHistory::Load(dir_ / "states.jsonl");
        // Replaces the old count rather than adding to it, because the history already holds the
        // saves of earlier launches.
        saves_ = history.SavedCount();

        TemplateCore::SaveController::ResetForTests(dir_);
        // Stays null when there is no save file, and the history then judges whether having none
        // is acceptable.
        Json save = nullptr;
        if (fs::exists(dir_ / TemplateCore::SaveController::FILE_NAME)) {
            // These keys must be the ones the game saves level and coins under, as
            // Autopilot::CurrentState reads them; otherwise the comparison with the history means
            // nothing.
            save = {{"level", TemplateCore::SaveController::GetSaveObject<TemplateCore::SaveInt>("Level Number").Value},
                    {"coins", TemplateCore::SaveController::GetSaveObject<TemplateCore::SaveInt>("currency:0").Value}};
        }
        TemplateCore::SaveController::ResetForTests();
        if (std::string why = history.Check(save, StateHistory::SaveKeys()); !why.empty()) Problem("save: " + why);
        // Run uses this level to scale the next kill and to tell whether the play is complete;
        // without a save it counts as 0.
        level_ = save.is_null() ? 0 : save["level"].get<int>();

        Prefs::Prefs::ResetForTests();
        Prefs::Prefs::Open(dir_);
        // The preferences are written only once one changes, so a missing file reads as the
        // defaults, as the game reads it.
        // (A child killed before its first frame leaves no history: nothing to compare yet.)
        const Json prefs = !fs::exists(dir_ / Prefs::PrefsStore::FILE_NAME) && history.Entries().empty()
                               ? Json(nullptr)
                               : Json{{"volume", TemplateCore::AudioController::GetVolume()}, {"vibration", TemplateCore::AudioController::IsVibrationActive()}};
        Prefs::Prefs::ResetForTests();
        if (std::string why = history.Check(prefs, StateHistory::PrefsKeys()); !why.empty()) Problem("preferences: " + why);

        if (std::string which; HasCorruptFiles(dir_, which)) Problem("a store was set aside as unreadable: " + which);

        const fs::path hub = dir_ / "hub.sqlite3";
        if (const std::string verdict = QuickCheck(hub); verdict != "ok") Problem("hub store quick_check: " + verdict);
        try {
            HubStore store(hub, HubStore::Access::Read, HubStore::TOOL_BUSY_TIMEOUT);
            const auto identity = store.GetIdentity();
            if (!identity || identity->userId != USER || identity->refCode != REF) Problem("hub store: the identity hublo wrote is gone");
            const auto games = store.Games();
            if (games.size() != 2) Problem("hub store: " + std::to_string(games.size()) + " games instead of the 2 imported");
            for (const auto& g : games) {
                if (g.bundle != BUNDLE || !g.lastPlayDate) continue;
                // The date may stay the same or grow between checks, and a step back of up to a
                // microsecond is ignored. The next check allows one second past the present.
                if (*g.lastPlayDate + 1e-6 < lastPlayDate_) Problem("hub store: the last play date went back");
                if (*g.lastPlayDate > UnixNow() + 1) Problem("hub store: a last play date in the future");
                lastPlayDate_ = *g.lastPlayDate;
            }
        } catch (const std::exception& e) {
            Problem(std::string("hub store: ") + e.what());
        }

        std::vector<std::string> queueProblems;
        const Queue q = ReadQueue(dir_, queueProblems);
        for (const auto& p : queueProblems) Problem("analytics queue: " + p);
        if (q.cursor < cursor_) Problem("analytics queue: the upload cursor went back from " + std::to_string(cursor_) + " to " + std::to_string(q.cursor));
        // Becomes the next child's cursorAtStart, and the value that the next check must not fall
        // below.
        cursor_ = q.cursor;
        if (!q.instanceId.empty()) instanceId_ = q.instanceId;
        for (const auto& [seq, id] : q.events) {
            // Keeps every event seen in any launch. Finding the same number again is normal, as
            // the file is read after each launch, but its id must not have changed. CheckCollector
            // later looks up the stored events here.
            auto [it, added] = ids_.emplace(seq, id);
            if (!added && it->second != id) Problem("analytics queue: event " + std::to_string(seq) + " was written twice with different ids");
        }
    }

    // Against the collector: nothing acknowledged before a start was sent after it; every
    // stored event is one the child wrote.
    void CheckCollector(Devserver::RecordStore& records, std::map<std::string, std::int64_t>& seenBefore) {
        if (instanceId_.empty()) return;
        std::map<std::int64_t, bool> sent;
        for (const auto& r : records.List("/analytics/batch", 0, 1000000)) {
            if (r.user != instanceId_) continue;
            const Json batch = Json::parse(r.body, nullptr, false);
            if (batch.is_discarded() || !batch.contains("events")) continue;
            const Child* launch = nullptr;
            for (const auto& c : children_) {
                // Children are listed in the order they started, so the last match is the latest
                // one started before the batch arrived.
                if (c.startedAt <= r.receivedAt) launch = &c;
            }
            for (const auto& e : batch["events"]) {
                const std::int64_t seq = e["seq"].get<std::int64_t>();
                // With a stored cursor of 40, event 40 sent again is a problem. Event 41 is not:
                // the kill may have come after it was sent but before its acknowledgement was
                // stored.
                if (launch && seq <= launch->cursorAtStart) {
                    Problem("event " + std::to_string(seq) + " was sent again after a restart although the collector's acknowledgement had been stored");
                }
                // Tested before the event is marked below, so the first accepted copy is not
                // counted. Batches answered with a status outside 200 to 299 never mark an event,
                // so sending those again is no resend. The count is only a statistic.
                if (sent[seq] && r.status / 100 == 2) ++report_.eventsResent;
                if (r.status / 100 == 2) sent[seq] = true;
            }
        }
        for (const auto& row : records.ListAnalyticsEvents("", 1000000)) {
            if (row.appInstanceId != instanceId_) continue;
            ++report_.eventsStored;
            auto it = ids_.find(row.seq);
            if (it == ids_.end() || it->second != row.eventId) {
                Problem("the collector holds event " + std::to_string(row.seq) + " (" + row.name + ") that the queue never had with that id");
            }
            // Unlike a repeated send, a repeated row is an error: the collector must keep one copy
            // per player and event number.
            if (++seenBefore[instanceId_ + "/" + std::to_string(row.seq)] > 1) Problem("the collector stored event " + std::to_string(row.seq) + " twice");
        }
    }

    int Level() const { return level_; }
    int Saves() const { return saves_; }

private:
    void Problem(const std::string& what) {
        // Prints at once as well as keeping the line, so a long run shows its problems while it is
        // still going.
        const std::string line = "trial " + std::to_string(number_) + ", start " + std::to_string(children_.size()) + ": " + what;
        std::fprintf(stderr, "coverun-crashtest: %s\n", line.c_str());
        report_.problems.push_back(line);
    }

    int number_;
    fs::path dir_;
    // Both references point to locals of Run, which outlive every Trial.
    const CrashSettings& settings_;
    CrashReport& report_;
    std::vector<Child> children_;
    std::int64_t cursor_ = 0;
    double lastPlayDate_ = 0;
    int level_ = 0;
    int saves_ = 0;
    std::string instanceId_;
    std::map<std::int64_t, std::string> ids_;
};

}  // namespace

CrashReport CrashHarness::Run(const CrashSettings& s) {
    CrashReport report;
    const auto begin = Clock::now();
    CrashSettings settings = s;
    // A seed of 0 asks for one from the clock. It is printed below, since every kill time and
    // child seed is drawn from the generator it starts.
    if (settings.seed == 0) settings.seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) % 1000000007ULL;
    std::printf("coverun-crashtest: seed %llu (repeat with --seed %llu), %d trials of %d levels, %d kills each\n",
                static_cast<unsigned long long>(settings.seed), static_cast<unsigned long long>(settings.seed), settings.trials, settings.levels,
                settings.killsPerTrial);
    std::fflush(stdout);
    std::mt19937_64 rng(settings.seed);

    const bool temporary = settings.workDir.empty();
    // The process id keeps runs at the same time from sharing a directory.
    if (temporary) settings.workDir = fs::temp_directory_path() / ("coverun-crashtest-" + std::to_string(::getpid()));
    fs::create_directories(settings.workDir);

    std::string error;
    const auto routes = RouteBook::Plan({}, error);
    const fs::path routesFile = settings.workDir / "routes.json";
    if (!error.empty() || !RouteBook::Save(routes, routesFile, error)) {
        report.problems.push_back("cannot plan the routes: " + error);
        return report;
    }

    Devserver::DevServerOptions serverOptions;
    serverOptions.port = 0;
    serverOptions.stateDir = settings.workDir / "devserver";
    serverOptions.keyBits = 2048;
    serverOptions.threads = 8;
    serverOptions.quiet = true;
    Devserver::DevServer server(serverOptions);
    if (std::string e = server.Start(); !e.empty()) {
        report.problems.push_back("cannot start the devserver: " + e);
        return report;
    }

    // Every child gets the same routes and the same server settings; Launch adds the player's
    // directory, the states file and a seed.
    const std::vector<std::string> base = {"play", "--routes", routesFile.string(), "--until-level", std::to_string(settings.levels),
                                           "--settings", server.OverlayPath().string(), "--flush-ms", "0"};
    int window = settings.killWindowMs;  // for a whole play; a restart's is scaled to what is left
    std::map<std::string, std::int64_t> seenBefore;
    for (int t = 1; t <= settings.trials; ++t) {
        auto trial = std::make_unique<Trial>(t, settings.workDir / ("trial-" + std::to_string(t)), settings, report);
        if (!trial->Prepare()) continue;
        bool finished = false;
        // Once measured, the window is at least 50, so later trials skip this block; a positive
        // killWindowMs skips it from the start.
        if (window <= 0) {
            // The first trial measures a whole uninterrupted play; kills then fall anywhere in
            // the first two thirds of a play, so every trial gets its kills and still advances.
            const auto start = Clock::now();
            trial->Launch(base, -1, rng());
            const int ms = static_cast<int>(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            // A play of 9000 ms gives a window of 6000 ms.
            window = std::max(50, ms * 2 / 3);
            std::printf("coverun-crashtest: an uninterrupted play of %d levels took %d ms; kills come within two thirds of what is left\n", settings.levels, ms);
            std::fflush(stdout);
            report.saves += trial->Saves();
            trial->CheckCollector(server.Records(), seenBefore);
            // This trial's kills follow on a fresh player.
            trial = std::make_unique<Trial>(t, settings.workDir / ("trial-" + std::to_string(t) + "b"), settings, report);
            if (!trial->Prepare()) continue;
        }
        // A child that finishes before its kill is checked like any other start, but the kill
        // it was meant for is tried again (sooner), so every trial gets all of its kills.
        int shrink = 1;
        // `k` counts launches that did not finish by themselves and `tries` counts all of them.
        // The limit of six tries per kill ends the loop even if children keep finishing early.
        for (int k = 0, tries = 0; k < settings.killsPerTrial && tries < settings.killsPerTrial * 6; ++tries) {
            // Within two thirds of the time the rest of the play should take, so kills land in
            // start-up, play, saves and shut-down alike and the play still moves on.
            const int left = std::max(1, settings.levels - trial->Level());
            // With a window of 6000 ms and 15 of 20 levels left this is 4500 ms, or 2250 ms once a
            // child has finished too early. The multiplication comes first, so the integer
            // division loses little; 30 ms is the least. The kill time is then drawn from 0 up to
            // and including this value.
            const int scaled = std::max(30, window * left / std::max(1, settings.levels) / shrink);
            if (trial->Launch(base, static_cast<int>(rng() % static_cast<std::uint64_t>(scaled + 1)), rng())) {
                shrink = std::min(shrink * 2, 64);
            } else {
                ++k;
            }
        }
        // The rest of the play, undisturbed.
        for (int attempt = 0; attempt < 3 && !finished; ++attempt) {
            // Both parts are needed: a child may end by itself, after an error for example,
            // without having reached the last level. It gets up to three attempts.
            finished = trial->Launch(base, -1, rng()) && trial->Level() >= settings.levels;
        }
        if (trial->Level() < settings.levels) {
            report.problems.push_back("trial " + std::to_string(t) + " ended at level " + std::to_string(trial->Level()) + " of " + std::to_string(settings.levels));
        }
        // Added once per Trial, because Saves already covers all of its launches.
        report.saves += trial->Saves();
        trial->CheckCollector(server.Records(), seenBefore);
        if (t % 10 == 0 || t == settings.trials) {
            std::printf("coverun-crashtest: %d trials, %d kills, %d problems\n", t, report.kills, static_cast<int>(report.problems.size()));
            std::fflush(stdout);
        }
    }
    server.Stop();
    report.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    // Files are deleted only from a directory made here, and only when there is no problem to look
    // into and keeping them was not asked for. A directory named by the caller is always left in
    // place.
    if (temporary && report.problems.empty() && !settings.keep) {
        std::error_code ec;
        fs::remove_all(settings.workDir, ec);
    } else {
        std::printf("coverun-crashtest: the players' files are kept in %s\n", settings.workDir.string().c_str());
    }
    return report;
}

}  // namespace CrashTest
