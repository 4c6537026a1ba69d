// Everything the server received, in SQLite (WAL, prepared statements only), shared by the
// server's worker threads behind one lock:
//   records          one row per request: what came, what the server made of it, its answer
//   counters         the hall-of-fame counts per user and action
//   reward_tokens    one-time tokens of registered rewarded views (a token counts once)
//   analytics_events events uploaded by the game's analytics service, each stored once (by its id)
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace Devserver {

struct Record {
    std::int64_t id = 0;
    double receivedAt = 0;  // Unix seconds
    std::string method;
    std::string path;
    int status = 0;
    std::string verdict;   // "ok", "invalid", "unauthorised", "fault", "replayed", ...
    std::string detail;    // why, for anything but "ok"
    std::string user;
    std::string body;      // decrypted inner record, measurement payload, batch, ...
    std::string messages;  // validation messages as JSON text, when any
    double milliseconds = 0;
};

struct AnalyticsEventRow {
    std::string appInstanceId;
    std::string eventId;  // random per event; a repeated upload carries the same one
    std::int64_t seq = 0;
    std::string name;
    std::string params;  // JSON text
    double timestamp = 0;
};

class RecordStore {
public:
    RecordStore();
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Opens or creates the database. Empty on success.
    std::string Open(const std::filesystem::path& file);

    std::int64_t Add(const Record& record);
    // Rows with id > `sinceId`, oldest first, of `path` when not empty; at most `limit`.
    std::vector<Record> List(const std::string& path, std::int64_t sinceId, int limit);
    std::int64_t Count(const std::string& path, const std::string& verdict);

    // Adds `by` to the count of (user, action) and returns the new count.
    std::int64_t Increment(const std::string& user, const std::string& action, std::int64_t by);
    // False when the token was registered before.
    bool ClaimRewardToken(const std::string& token, const std::string& user);

    // Stores events that are new; returns how many were new (the rest were duplicates).
    int AddAnalyticsEvents(const std::vector<AnalyticsEventRow>& rows);
    std::vector<AnalyticsEventRow> ListAnalyticsEvents(const std::string& name, int limit);

private:
    std::string Exec(const char* sql);
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

}  // namespace Devserver
