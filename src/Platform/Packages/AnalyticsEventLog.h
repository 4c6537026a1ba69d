// The analytics service's files under its directory in the player's data:
//   events.jsonl        one JSON object per line and event:
//                       {"seq":7,"id":"<32 hex>","ts":1700000000.25,"name":"two_min_event",
//                        "params":[{"name":"bundle","string_value":"..."},{"name":"timestamp","int_value":...}]}
//   upload_cursor.json  {"uploaded_through": 6}: the events the collector acknowledged
//
// Lines are appended with one write each (no flush to the disk per event: a crash of the game
// loses nothing, a power cut may lose the last seconds). A torn or unreadable line is skipped
// with a warning. "seq" orders the events and drives the cursor; "id" is random and lets the
// collector drop an event it already has when an upload is repeated after a crash.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Packages/AnalyticsParameter.h"

namespace Platform::Packages {

struct AnalyticsStoredEvent {
    std::int64_t seq = 0;
    std::string id;
    double timestamp = 0;  // Unix seconds
    std::string name;
    std::vector<AnalyticsParameter> parameters;

    nlohmann::ordered_json ToJson() const;
};

class AnalyticsEventLog {
public:
    // Once this many acknowledged events sit in the file, it is rewritten without them.
    static constexpr std::size_t COMPACT_AFTER = 2000;
    // At most this many unsent events are kept (a player offline for months): when it is full
    // the oldest tenth is dropped, counted and logged, so the file and the memory it is read
    // into stay bounded (about 3 MB).
    static constexpr std::size_t MAX_UNSENT = 10000;
    // The largest "seq" given out; every JSON reader holds it exactly. Past it (a damaged cursor
    // or file) the unsent events are numbered again from 1: the collector keys them by "id".
    static constexpr std::int64_t MAX_SEQ = std::int64_t{1} << 53;
    // The events file is read only up to this size; a larger one is set aside.
    static constexpr std::size_t MAX_FILE_BYTES = 32u << 20;

    explicit AnalyticsEventLog(std::filesystem::path directory);
    ~AnalyticsEventLog();
    AnalyticsEventLog(const AnalyticsEventLog&) = delete;
    AnalyticsEventLog& operator=(const AnalyticsEventLog&) = delete;

    // Reads what is there and opens the file for appending. False (logged) when the directory
    // cannot be used; Append then fails too.
    bool Open();
    bool IsOpen() const { return fd_ >= 0; }

    // Appends one event; false (logged once per kind of failure) when it cannot be written.
    bool Append(std::string_view name, const std::vector<AnalyticsParameter>& parameters, double unixSeconds);

    // Events not acknowledged yet, oldest first.
    const std::deque<AnalyticsStoredEvent>& Unsent() const { return unsent_; }
    std::int64_t UploadedThrough() const { return uploadedThrough_; }
    std::int64_t LastSeq() const { return lastSeq_; }
    // Events dropped because the queue was full, in this run.
    std::int64_t Dropped() const { return dropped_; }
    // The "seq" of the unsent event with this id (numbers change when the log is renumbered).
    std::optional<std::int64_t> SeqOf(std::string_view id) const;

    // The collector acknowledged every event up to `seq`: the cursor is stored (crash-safe) and
    // the file compacted when worth it. Empty on success, else what failed (the events then
    // stay unsent and are offered again; the collector drops the repeats).
    std::string MarkUploaded(std::int64_t seq);

    std::filesystem::path EventsFile() const { return directory_ / "events.jsonl"; }
    std::filesystem::path CursorFile() const { return directory_ / "upload_cursor.json"; }

private:
    bool OpenForAppend();
    std::string Compact();
    std::string WriteCursor(std::int64_t seq);
    void DropOldest(std::size_t count);
    void Renumber();

    std::filesystem::path directory_;
    int fd_ = -1;
    std::deque<AnalyticsStoredEvent> unsent_;
    std::int64_t uploadedThrough_ = 0;
    std::int64_t lastSeq_ = 0;
    std::size_t acknowledgedLines_ = 0;  // acknowledged events still in the file
    bool writeErrorLogged_ = false;
    std::int64_t dropped_ = 0;
};

}  // namespace Platform::Packages
