#include "devserver/RecordStore.h"

#include <sqlite3.h>

#include <memory>

namespace Devserver {

namespace {

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt != nullptr; }
    void Text(int i, const std::string& s) { sqlite3_bind_text(stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
    void Int(int i, std::int64_t v) { sqlite3_bind_int64(stmt, i, v); }
    void Real(int i, double v) { sqlite3_bind_double(stmt, i, v); }
    int Step() { return sqlite3_step(stmt); }
    std::string ColumnText(int i) const {
        const auto* p = sqlite3_column_text(stmt, i);
        return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))) : std::string();
    }
    std::int64_t ColumnInt(int i) const { return sqlite3_column_int64(stmt, i); }
    double ColumnReal(int i) const { return sqlite3_column_double(stmt, i); }
};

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

std::string RecordStore::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
    std::string error = message ? message : "unknown error";
    sqlite3_free(message);
    return error;
}

std::string RecordStore::Open(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        std::string error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        return "cannot open " + file.string() + ": " + error;
    }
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
    if (!s) return 0;
    s.Real(1, r.receivedAt);
    s.Text(2, r.method);
    s.Text(3, r.path);
    s.Int(4, r.status);
    s.Text(5, r.verdict);
    s.Text(6, r.detail);
    s.Text(7, r.user);
    s.Text(8, r.body);
    s.Text(9, r.messages);
    s.Real(10, r.milliseconds);
    if (s.Step() != SQLITE_DONE) return 0;
    return sqlite3_last_insert_rowid(db_);
}

std::vector<Record> RecordStore::List(const std::string& path, std::int64_t sinceId, int limit) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT id, received_at, method, path, status, verdict, detail, user, body, messages, ms FROM records "
                "WHERE id > ? AND (? = '' OR path = ?) ORDER BY id LIMIT ?");
    std::vector<Record> out;
    if (!s) return out;
    s.Int(1, sinceId);
    s.Text(2, path);
    s.Text(3, path);
    s.Int(4, limit);
    while (s.Step() == SQLITE_ROW) {
        Record r;
        r.id = s.ColumnInt(0);
        r.receivedAt = s.ColumnReal(1);
        r.method = s.ColumnText(2);
        r.path = s.ColumnText(3);
        r.status = static_cast<int>(s.ColumnInt(4));
        r.verdict = s.ColumnText(5);
        r.detail = s.ColumnText(6);
        r.user = s.ColumnText(7);
        r.body = s.ColumnText(8);
        r.messages = s.ColumnText(9);
        r.milliseconds = s.ColumnReal(10);
        out.push_back(std::move(r));
    }
    return out;
}

std::int64_t RecordStore::Count(const std::string& path, const std::string& verdict) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT COUNT(*) FROM records WHERE (? = '' OR path = ?) AND (? = '' OR verdict = ?)");
    if (!s) return 0;
    s.Text(1, path);
    s.Text(2, path);
    s.Text(3, verdict);
    s.Text(4, verdict);
    return s.Step() == SQLITE_ROW ? s.ColumnInt(0) : 0;
}

std::int64_t RecordStore::Increment(const std::string& user, const std::string& action, std::int64_t by) {
    std::lock_guard lock(mutex_);
    Statement up(db_,
                 "INSERT INTO counters(user, action, count) VALUES(?,?,?) "
                 "ON CONFLICT(user, action) DO UPDATE SET count = count + excluded.count RETURNING count");
    if (!up) return 0;
    up.Text(1, user);
    up.Text(2, action);
    up.Int(3, by);
    return up.Step() == SQLITE_ROW ? up.ColumnInt(0) : 0;
}

bool RecordStore::ClaimRewardToken(const std::string& token, const std::string& user) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "INSERT OR IGNORE INTO reward_tokens(token, user) VALUES(?,?)");
    if (!s) return false;
    s.Text(1, token);
    s.Text(2, user);
    return s.Step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

int RecordStore::AddAnalyticsEvents(const std::vector<AnalyticsEventRow>& rows) {
    std::lock_guard lock(mutex_);
    int added = 0;
    Exec("BEGIN IMMEDIATE;");
    {
        Statement s(db_, "INSERT OR IGNORE INTO analytics_events(app_instance_id, event_id, seq, name, params, ts) VALUES(?,?,?,?,?,?)");
        for (const auto& r : rows) {
            if (!s) break;
            sqlite3_reset(s.stmt);
            s.Text(1, r.appInstanceId);
            s.Text(2, r.eventId);
            s.Int(3, r.seq);
            s.Text(4, r.name);
            s.Text(5, r.params);
            s.Real(6, r.timestamp);
            if (s.Step() == SQLITE_DONE) added += sqlite3_changes(db_);
        }
    }
    Exec("COMMIT;");
    return added;
}

std::vector<AnalyticsEventRow> RecordStore::ListAnalyticsEvents(const std::string& name, int limit) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT app_instance_id, event_id, seq, name, params, ts FROM analytics_events WHERE (? = '' OR name = ?) "
                "ORDER BY app_instance_id, seq LIMIT ?");
    std::vector<AnalyticsEventRow> out;
    if (!s) return out;
    s.Text(1, name);
    s.Text(2, name);
    s.Int(3, limit);
    while (s.Step() == SQLITE_ROW) {
        out.push_back({s.ColumnText(0), s.ColumnText(1), s.ColumnInt(2), s.ColumnText(3), s.ColumnText(4), s.ColumnReal(5)});
    }
    return out;
}

}  // namespace Devserver
