/*
 * Keeps a durable queue of analytics events: an append-only file of JSON lines, a small cursor
 * file that says how far uploads got, and a copy in memory of what is still unsent. Open must run
 * first; it rebuilds the queue from both files. Append then writes to the file before it adds to
 * memory, and MarkUploaded stores the cursor before it removes from memory, so memory does not run
 * ahead of the disk. Full queues and exhausted numbers are handled inside these calls, so an
 * event's number can change or its entry vanish during an Append.
 */
#include "Platform/Packages/AnalyticsEventLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "Platform/Engine/Log.h"
#include "Platform/Json/JsonRecord.h"
#include "Platform/Prefs/AtomicFile.h"

namespace Platform::Packages {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Engine::Log;

namespace {

// Takes four 32-bit draws and writes each as eight digits, lowest four bits first, so a draw of
// 0x1f gives "f1000000". The order does not matter for a random id.
std::string RandomHex32() {
    static std::random_device device;
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t v = device();
        for (int k = 0; k < 8; ++k, v >>= 4) out += HEX[v & 15];
    }
    return out;
}

// A line needs an integer "seq" and a string "name"; other members fall back to empty or 0, and a
// parameter that cannot be read is left out without losing the event. `out` may be partly filled
// when the result is false.
bool ParseLine(std::string_view line, AnalyticsStoredEvent& out) {
    const Json j = Json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    if (!j.contains("seq") || !j["seq"].is_number_integer() || !j.contains("name") || !j["name"].is_string()) return false;
    out.seq = j["seq"].get<std::int64_t>();
    out.id = j.contains("id") && j["id"].is_string() ? j["id"].get<std::string>() : std::string();
    out.timestamp = j.contains("ts") && j["ts"].is_number() ? j["ts"].get<double>() : 0.0;
    out.name = j["name"].get<std::string>();
    out.parameters.clear();
    if (j.contains("params") && j["params"].is_array()) {
        for (const auto& p : j["params"]) {
            if (auto parameter = AnalyticsParameter::FromJson(p)) out.parameters.push_back(std::move(*parameter));
        }
    }
    // Numbers start at 1 because a cursor of 0 means that nothing is acknowledged.
    return out.seq > 0;
}

// The closing newline is what marks a line as complete when Open reads it back.
std::string Line(const AnalyticsStoredEvent& e) { return Platform::Json::DumpCompact(e.ToJson()) + "\n"; }

}  // namespace

Json AnalyticsStoredEvent::ToJson() const {
    Json params = Json::array();
    for (const auto& p : parameters) params.push_back(p.ToJson());
    return {{"seq", seq}, {"id", id}, {"ts", timestamp}, {"name", name}, {"params", std::move(params)}};
}

AnalyticsEventLog::AnalyticsEventLog(fs::path directory) : directory_(std::move(directory)) {}

AnalyticsEventLog::~AnalyticsEventLog() {
    if (fd_ >= 0) ::close(fd_);
}

bool AnalyticsEventLog::Open() {
    std::error_code ec;
    fs::create_directories(directory_, ec);
    if (!fs::is_directory(directory_)) {
        Log::Error("[Analytics] Cannot use " + directory_.string() + " for events: " + ec.message());
        return false;
    }
    Prefs::AtomicFile::RemoveStaleTemps(CursorFile());
    Prefs::AtomicFile::RemoveStaleTemps(EventsFile());

    // The cursor first: it says which events of the file are done.
    const auto cursor = Prefs::AtomicFile::Read(CursorFile(), Prefs::AtomicFile::STORE_MAX_BYTES);
    if (cursor.ok) {
        const Json j = Json::parse(cursor.content, nullptr, false);
        if (j.is_object() && j.contains("uploaded_through") && j["uploaded_through"].is_number_integer() && j["uploaded_through"].get<std::int64_t>() >= 0) {
            uploadedThrough_ = j["uploaded_through"].get<std::int64_t>();
        } else {
            // Unknown progress: everything in the file is offered again; the collector drops repeats.
            Log::Warning("[Analytics] The upload cursor is unreadable; stored events will be offered again");
            Prefs::AtomicFile::SetAside(CursorFile());
        }
    } else if (!cursor.missing) {
        Log::Warning("[Analytics] Cannot read the upload cursor: " + cursor.error);
    }
    // Numbering goes on from the cursor even when the event file is empty. With a cursor of 6 the
    // next event gets 7; starting again at 1 would make new events look acknowledged at the next
    // start.
    lastSeq_ = uploadedThrough_;

    auto events = Prefs::AtomicFile::Read(EventsFile(), MAX_FILE_BYTES);
    if (!events.ok && !events.missing) {
        // Not a regular file, or too large to read: out of the way, like a damaged store.
        const auto aside = Prefs::AtomicFile::SetAside(EventsFile());
        Log::Error("[Analytics] " + events.error + "; " + (aside ? "it was set aside as " + aside.path.filename().string() : "it could not be set aside: " + aside.error));
        events = Prefs::ReadResult{};
    }
    bool endsWithNewline = true;
    if (events.ok) {
        std::size_t skipped = 0, start = 0;
        const std::string& text = events.content;
        while (start < text.size()) {
            auto end = text.find('\n', start);
            const bool complete = end != std::string::npos;
            // Without a final newline the rest of the text is taken as one line, and `start` then
            // passes the end and stops the loop.
            if (!complete) end = text.size();
            const std::string_view line(text.data() + start, end - start);
            AnalyticsStoredEvent e;
            if (!line.empty()) {
                if (complete && ParseLine(line, e)) {
                    lastSeq_ = std::max(lastSeq_, e.seq);
                    if (e.seq > uploadedThrough_) {
                        // An event stored without an id gets one here, as repeats and SeqOf are
                        // matched by id.
                        if (e.id.empty()) e.id = RandomHex32();
                        unsent_.push_back(std::move(e));
                    } else {
                        ++acknowledgedLines_;
                    }
                } else {
                    ++skipped;
                }
            }
            start = end + 1;
        }
        endsWithNewline = text.empty() || text.back() == '\n';
        if (skipped > 0) Log::Warning("[Analytics] Skipped " + std::to_string(skipped) + " unreadable event line(s) in " + EventsFile().string());
    }
    if (!OpenForAppend()) return false;
    // A line torn by a crash must not swallow the next one.
    if (!endsWithNewline && ::write(fd_, "\n", 1) != 1) Log::Warning("[Analytics] Cannot end the torn last line of the event file");
    if (lastSeq_ >= MAX_SEQ) Renumber();
    if (unsent_.size() > MAX_UNSENT) DropOldest(unsent_.size() - MAX_UNSENT);
    return true;
}

// Searches the whole queue, at most about MAX_UNSENT entries. No value means that the event is not
// waiting: it was uploaded, dropped or never stored. Callers that keep an event across an Append
// should hold its id and ask here for the current number.
std::optional<std::int64_t> AnalyticsEventLog::SeqOf(std::string_view id) const {
    for (const auto& e : unsent_) {
        if (e.id == id) return e.seq;
    }
    return std::nullopt;
}

void AnalyticsEventLog::DropOldest(std::size_t count) {
    if (count == 0 || unsent_.empty()) return;
    count = std::min(count, unsent_.size());
    // The queue is in ascending order of seq, so the last event to drop gives the number that
    // covers all the earlier ones.
    const std::int64_t through = unsent_[count - 1].seq;
    dropped_ += static_cast<std::int64_t>(count);
    // The first drop of a run and then every hundredth say so: offline for long, not silently.
    if (dropped_ == static_cast<std::int64_t>(count) || dropped_ / 100 != (dropped_ - static_cast<std::int64_t>(count)) / 100) {
        Log::Warning("[Analytics] The event queue is full (" + std::to_string(MAX_UNSENT) + " events): the oldest are dropped; " +
                     std::to_string(dropped_) + " dropped in this run");
    }
    // Dropped events count as done: the cursor moves past them, as after an upload.
    if (std::string e = MarkUploaded(through); !e.empty()) {
        Log::Warning("[Analytics] Cannot store that events were dropped (" + e + ")");
        while (!unsent_.empty() && unsent_.front().seq <= through) unsent_.pop_front();
    }
}

void AnalyticsEventLog::Renumber() {
    Log::Warning("[Analytics] Event numbers reached " + std::to_string(lastSeq_) + "; the " + std::to_string(unsent_.size()) +
                 " unsent event(s) are numbered again from 1");
    // The cursor first: a crash before the file is rewritten then offers the old file again,
    // whole (repeats are dropped by id), instead of taking its events as acknowledged.
    if (std::string e = WriteCursor(0); !e.empty()) {
        Log::Error("[Analytics] Cannot reset the upload cursor: " + e);
        return;
    }
    uploadedThrough_ = 0;
    std::int64_t seq = 0;
    // Order is kept while the numbers shrink: three unsent events become 1, 2 and 3, and the next
    // append gets 4. The ids stay as they were.
    for (auto& e : unsent_) e.seq = ++seq;
    lastSeq_ = seq;
    if (std::string e = Compact(); !e.empty()) Log::Error("[Analytics] Cannot rewrite the event file: " + e);
}

// Changes the file alone. Callers update uploadedThrough_ after success, so a failed write leaves
// the cursor in memory where it was.
std::string AnalyticsEventLog::WriteCursor(std::int64_t seq) {
    const Json cursor = {{"uploaded_through", seq}};
    if (auto r = Prefs::AtomicFile::Write(CursorFile(), Platform::Json::DumpCompact(cursor) + "\n"); !r) return r.error;
    return {};
}

bool AnalyticsEventLog::OpenForAppend() {
    // Also called by Compact after it rewrites the file, so that later appends go to the file now
    // found at this path.
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(EventsFile().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        Log::Error("[Analytics] Cannot open " + EventsFile().string() + " for events: " + std::strerror(errno));
        return false;
    }
    // A queue left readable by others is narrowed: its events carry the player's id.
    struct stat st {};
    // The mode passed to open applies just to a file it creates, so an existing one is checked
    // here. A mode of 0644 leaves 044 under the mask and is narrowed to 0600.
    if (::fstat(fd_, &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(fd_, 0600);
    return true;
}

bool AnalyticsEventLog::Append(std::string_view name, const std::vector<AnalyticsParameter>& parameters, double unixSeconds) {
    if (fd_ < 0) return false;
    if (lastSeq_ >= MAX_SEQ) Renumber();
    // A tenth at a time, so a full queue costs one cursor write per thousand events, not each.
    if (unsent_.size() >= MAX_UNSENT) DropOldest(unsent_.size() - MAX_UNSENT + MAX_UNSENT / 10);
    AnalyticsStoredEvent e;
    e.seq = lastSeq_ + 1;
    e.id = RandomHex32();
    e.timestamp = unixSeconds;
    e.name = std::string(name);
    e.parameters = parameters;
    const std::string line = Line(e);
    const ssize_t written = ::write(fd_, line.data(), line.size());
    // lastSeq_ and the queue have not been touched yet, so a failed write uses up no number and
    // the next event takes the same one.
    if (written != static_cast<ssize_t>(line.size())) {
        if (!writeErrorLogged_) {
            Log::Error("[Analytics] Cannot append to " + EventsFile().string() + ": " + (written < 0 ? std::strerror(errno) : "short write"));
            writeErrorLogged_ = true;
        }
        // A partial line is ended so the next one stays readable; this event is lost.
        if (written > 0) {
            [[maybe_unused]] const ssize_t ended = ::write(fd_, "\n", 1);
        }
        return false;
    }
    // A success re-arms the error message, so each run of failures is logged once.
    writeErrorLogged_ = false;
    lastSeq_ = e.seq;
    unsent_.push_back(std::move(e));
    return true;
}

std::string AnalyticsEventLog::MarkUploaded(std::int64_t seq) {
    // The cursor does not move backwards here: a late or repeated acknowledgement counts as
    // success and writes nothing.
    if (seq <= uploadedThrough_) return {};
    if (std::string e = WriteCursor(seq); !e.empty()) return e;
    uploadedThrough_ = seq;
    while (!unsent_.empty() && unsent_.front().seq <= seq) {
        unsent_.pop_front();
        ++acknowledgedLines_;
    }
    // A failed compaction is just a warning because the cursor is already stored and the old lines
    // are harmless. The count stays high, so the next acknowledgement that advances the cursor
    // tries again.
    if (acknowledgedLines_ >= COMPACT_AFTER) {
        if (std::string e = Compact(); !e.empty()) Log::Warning("[Analytics] Cannot compact the event file: " + e);
    }
    return {};
}

// Rewrites the file from unsent_, which must therefore already hold what should survive. If the
// write fails, the descriptor and the count stay as they were; if the reopening fails, fd_ is
// negative and Append returns false.
std::string AnalyticsEventLog::Compact() {
    std::string text;
    for (const auto& e : unsent_) text += Line(e);
    if (auto r = Prefs::AtomicFile::Write(EventsFile(), text); !r) return r.error;
    acknowledgedLines_ = 0;
    return OpenForAppend() ? std::string() : std::string("cannot reopen the event file");
}

}  // namespace Platform::Packages
