/*
 * Keeps requests, counters, claimed tokens and analytics events in one SQLite connection. Open has
 * to succeed first, since it creates the connection and the tables that the other methods use.
 * Each public method holds the mutex from start to end, so a statement and the result read after
 * it belong together. Duplicates are settled by the primary keys in the schema and not by a lookup
 * beforehand.
 */
#include "devserver/RecordStore.h"

#include <sqlite3.h>

#include <memory>

#include "Platform/Database/SqlStatement.h"

namespace Devserver {

namespace {

using Statement = Platform::Database::SqlStatement;

// Run at every Open; IF NOT EXISTS leaves existing tables and their rows alone. The primary keys
// carry behaviour: (user, action) is the conflict target in Increment, and those of reward_tokens
// and analytics_events decide what counts as a repeat.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS records(
  id INTEGER PRIMARY KEY,
  received_at REAL NOT NULL,
  method TEXT NOT NULL,
  path TEXT NOT NULL,
  status INTEGER NOT NULL,
  verdict TEXT NOT NULL,
  detail TEXT NOT NULL,
  user TEXT NOT NULL,
  body TEXT NOT NULL,
  messages TEXT NOT NULL,
  ms REAL NOT NULL);
CREATE INDEX IF NOT EXISTS records_path ON records(path, id);
CREATE TABLE IF NOT EXISTS counters(
  user TEXT NOT NULL, action TEXT NOT NULL, count INTEGER NOT NULL, PRIMARY KEY(user, action));
CREATE TABLE IF NOT EXISTS reward_tokens(
  token TEXT PRIMARY KEY, user TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS analytics_events(
  app_instance_id TEXT NOT NULL, event_id TEXT NOT NULL, seq INTEGER NOT NULL, name TEXT NOT NULL, params TEXT NOT NULL,
  ts REAL NOT NULL, PRIMARY KEY(app_instance_id, event_id));
)sql";

}  // namespace

RecordStore::RecordStore() = default;

RecordStore::~RecordStore() {
    if (db_) sqlite3_close(db_);
}

// Takes no lock itself: the callers already hold mutex_, which is not recursive, so locking here
// again would be an error.
std::string RecordStore::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
    // SQLite allocated the message, so it is copied before sqlite3_free releases it.
    std::string error = message ? message : "unknown error";
    sqlite3_free(message);
    return error;
}

std::string RecordStore::Open(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the error text and must be
        // closed. Clearing db_ afterwards keeps the destructor from closing it a second time.
        std::string error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        return "cannot open " + file.string() + ": " + error;
    }
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    for (const char* pragma : {"PRAGMA journal_mode=WAL;", "PRAGMA synchronous=NORMAL;"}) {
        if (std::string e = Exec(pragma); !e.empty()) return e;
    }
    if (std::string e = Exec(kSchema); !e.empty()) return "cannot set up " + file.string() + ": " + e;
    return {};
}

std::int64_t RecordStore::Add(const Record& r) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "INSERT INTO records(received_at, method, path, status, verdict, detail, user, body, messages, ms) "
                "VALUES(?,?,?,?,?,?,?,?,?,?)");
    if (!s.Ok()) return 0;
    s.Bind(1, r.receivedAt);
    s.Bind(2, r.method);
    s.Bind(3, r.path);
    s.Bind(4, r.status);
    s.Bind(5, r.verdict);
    s.Bind(6, r.detail);
    s.Bind(7, r.user);
    s.Bind(8, r.body);
    s.Bind(9, r.messages);
    s.Bind(10, r.milliseconds);
    if (!s.Run()) return 0;
    // The id column is an alias of the rowid, so this is the new record's id. The value is kept
    // per connection, and the lock keeps another thread's insert from changing it first. 0 stands
    // for failure.
    return sqlite3_last_insert_rowid(db_);
}

std::vector<Record> RecordStore::List(const std::string& path, std::int64_t sinceId, int limit) {
    std::lock_guard lock(mutex_);
    // The path is bound twice: an empty one makes the first comparison true and lets every row
    // through. To read on, pass the last id received: with rows 5, 6 and 9, sinceId 6 yields 9. A
    // negative limit means no limit in SQLite.
    Statement s(db_,
                "SELECT id, received_at, method, path, status, verdict, detail, user, body, messages, ms FROM records "
                "WHERE id > ? AND (? = '' OR path = ?) ORDER BY id LIMIT ?");
    std::vector<Record> out;
    if (!s.Ok()) return out;
    s.Bind(1, sinceId);
    s.Bind(2, path);
    s.Bind(3, path);
    s.Bind(4, limit);
    while (s.Step()) {
        Record r;
        r.id = s.Int(0);
        r.receivedAt = s.Double(1);
        r.method = s.Text(2);
        r.path = s.Text(3);
        r.status = static_cast<int>(s.Int(4));
        r.verdict = s.Text(5);
        r.detail = s.Text(6);
        r.user = s.Text(7);
        r.body = s.Text(8);
        r.messages = s.Text(9);
        r.milliseconds = s.Double(10);
        out.push_back(std::move(r));
    }
    return out;
}

std::int64_t RecordStore::Count(const std::string& path, const std::string& verdict) {
    std::lock_guard lock(mutex_);
    // Both filters work as in List, so two empty strings count the whole table.
    Statement s(db_, "SELECT COUNT(*) FROM records WHERE (? = '' OR path = ?) AND (? = '' OR verdict = ?)");
    if (!s.Ok()) return 0;
    s.Bind(1, path);
    s.Bind(2, path);
    s.Bind(3, verdict);
    s.Bind(4, verdict);
    return s.Step() ? s.Int(0) : 0;
}

std::int64_t RecordStore::Increment(const std::string& user, const std::string& action, std::int64_t by) {
    std::lock_guard lock(mutex_);
    // One statement both creates and updates: in the update, `count` is the stored value and
    // `excluded.count` the one offered. A first call with 2 returns 2, a second with 3 returns 5.
    // A failure returns 0.
    Statement up(db_,
                 "INSERT INTO counters(user, action, count) VALUES(?,?,?) "
                 "ON CONFLICT(user, action) DO UPDATE SET count = count + excluded.count RETURNING count");
    if (!up.Ok()) return 0;
    up.Bind(1, user);
    up.Bind(2, action);
    up.Bind(3, by);
    return up.Step() ? up.Int(0) : 0;
}

bool RecordStore::ClaimRewardToken(const std::string& token, const std::string& user) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "INSERT OR IGNORE INTO reward_tokens(token, user) VALUES(?,?)");
    if (!s.Ok()) return false;
    s.Bind(1, token);
    s.Bind(2, user);
    // A known token makes the insert a no-op with 0 changed rows. The token alone is the key, so a
    // second user cannot claim it either. A database error also gives false.
    return s.Run() && s.Changes() == 1;
}

int RecordStore::AddAnalyticsEvents(const std::vector<AnalyticsEventRow>& rows) {
    std::lock_guard lock(mutex_);
    int added = 0;
    // One transaction for the batch avoids a commit per row; IMMEDIATE takes the write lock at the
    // start and not at the first insert.
    Exec("BEGIN IMMEDIATE;");
    {
        Statement s(db_, "INSERT OR IGNORE INTO analytics_events(app_instance_id, event_id, seq, name, params, ts) VALUES(?,?,?,?,?,?)");
        for (const auto& r : rows) {
            s.Reset();
            if (!s.Ok()) break;
            s.Bind(1, r.appInstanceId);
            s.Bind(2, r.eventId);
            s.Bind(3, r.seq);
            s.Bind(4, r.name);
            s.Bind(5, r.params);
            s.Bind(6, r.timestamp);
            // An ignored duplicate adds 0, so three rows of which two share instance and event id
            // add 2.
            if (s.Run()) added += s.Changes();
        }
    }
    Exec("COMMIT;");
    return added;
}

std::vector<AnalyticsEventRow> RecordStore::ListAnalyticsEvents(const std::string& name, int limit) {
    std::lock_guard lock(mutex_);
    // Sorted by app instance first, so a small limit may return rows of one instance and none of
    // the next.
    Statement s(db_,
                "SELECT app_instance_id, event_id, seq, name, params, ts FROM analytics_events WHERE (? = '' OR name = ?) "
                "ORDER BY app_instance_id, seq LIMIT ?");
    std::vector<AnalyticsEventRow> out;
    if (!s.Ok()) return out;
    s.Bind(1, name);
    s.Bind(2, name);
    s.Bind(3, limit);
    while (s.Step()) {
        out.push_back({s.Text(0), s.Text(1), s.Int(2), s.Text(3), s.Text(4), s.Double(5)});
    }
    return out;
}

}  // namespace Devserver
