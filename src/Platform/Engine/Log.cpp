/*
 * Sends a log line to stderr, an optional rotating file and the registered listeners. Write first
 * makes the text valid UTF-8, then does the stderr and file output under the mutex, and calls
 * copies of the listeners once the lock is released. The file helpers take no lock themselves and
 * rely on Write or SetFile holding it. LogCapture is a listener that stores lines and can mute
 * stderr while it lives.
 */
#include "Platform/Engine/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include "Platform/Json/JsonRecord.h"

namespace Platform::Engine {

namespace {
struct LogState {
    std::mutex mutex;  // the game logs from the main thread; tools may log from workers
    std::map<int, Log::Listener> listeners;
    int nextId = 1;
    std::filesystem::path filePath;
    // Below 0 means no file is open; WriteToFile then skips the line and reports no error.
    int fd = -1;
    std::uintmax_t fileBytes = 0;
    std::uintmax_t rotateBytes = Log::ROTATE_BYTES;
    bool toStderr = true;
    // A count, not a flag: with two silencing captures alive it is 2, and stderr resumes after
    // both are gone.
    int stderrDepth = 0;  // nested captures that silence stderr
    LogLevel stderrLevel = LogLevel::Info;
};
LogState& State() {
    static LogState state;
    return state;
}
}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

namespace {

std::filesystem::path Numbered(const std::filesystem::path& path, int n) { return path.string() + "." + std::to_string(n); }

void CloseFile(LogState& s) {
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    s.fileBytes = 0;
}

bool OpenFile(LogState& s) {
    s.fd = ::open(s.filePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (s.fd < 0) return false;
    // A log left readable by an earlier build is narrowed: its lines name the player.
    struct stat st {};
    if (::fstat(s.fd, &st) == 0) {
        // Tests the group and other bits: 0644 & 077 leaves 044, so the mode is reset to 0600.
        if ((st.st_mode & 077) != 0) ::fchmod(s.fd, 0600);
        // Counting starts at the existing size, so a file carried over from an earlier run still
        // rotates on time.
        s.fileBytes = static_cast<std::uintmax_t>(st.st_size);
    }
    return true;
}

// "<path>.2" -> ".3", ".1" -> ".2", the file -> ".1", then a fresh file.
void Rotate(LogState& s) {
    CloseFile(s);
    std::error_code ec;
    // Oldest first, so no rename lands on a file that is still wanted. With three kept files: drop
    // .3, then .2 to .3, .1 to .2. Errors go to ec and are ignored, since early on the numbered
    // files don't exist yet.
    std::filesystem::remove(Numbered(s.filePath, Log::KEPT_FILES), ec);
    for (int n = Log::KEPT_FILES - 1; n >= 1; --n) std::filesystem::rename(Numbered(s.filePath, n), Numbered(s.filePath, n + 1), ec);
    std::filesystem::rename(s.filePath, Numbered(s.filePath, 1), ec);
    OpenFile(s);
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A signal can interrupt the call before any byte is written; that is retried. A short
        // write advances `done` and the loop sends the rest.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Empty when the line was written; otherwise why not (the file is then closed for this run).
std::string WriteToFile(LogState& s, LogLevel level, std::string_view text) {
    if (s.fd < 0) return {};
    const std::string line = std::string("[") + ToString(level) + "] " + std::string(text) + "\n";
    // An empty file is never rotated, so a single line longer than the limit is written whole.
    // With the default limit of 1048576, a file of 1048570 bytes rotates before a 20-byte line.
    if (s.fileBytes > 0 && s.fileBytes + line.size() > s.rotateBytes) Rotate(s);
    if (s.fd >= 0 && WriteAll(s.fd, line)) {
        s.fileBytes += line.size();
        return {};
    }
    // Saved before CloseFile, because close may overwrite errno. Closing also makes later lines
    // skip the file, so the failure is reported once.
    const int err = errno;
    CloseFile(s);
    return "[Log] Cannot write " + s.filePath.string() + " (" + std::strerror(err) + "); the log file is no longer written in this run";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view rawText) {
    LogState& s = State();
    const std::string checked = Json::IsUtf8(rawText) ? std::string() : Json::ToUtf8(rawText);
    // May point into `checked`, which therefore has to live until the listeners have run.
    const std::string_view text = checked.empty() ? rawText : std::string_view(checked);
    std::vector<Listener> listeners;
    std::string fileError;
    {
        std::lock_guard lock(s.mutex);
        const bool toStderr = s.toStderr && s.stderrDepth == 0;
        if (toStderr && level >= s.stderrLevel && level != LogLevel::Debug) {
            // The precision argument is needed because a string_view need not end in a null byte.
            std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
        }
        fileError = WriteToFile(s, level, text);
        if (!fileError.empty() && toStderr) std::fprintf(stderr, "[error] %s\n", fileError.c_str());
        listeners.reserve(s.listeners.size());
        for (auto& [id, l] : s.listeners) listeners.push_back(l);
    }
    // Called outside the lock so a listener may log or add listeners itself.
    for (auto& l : listeners) l(level, text);
    // Follows the line that failed and goes straight to the listeners, without another pass
    // through Write.
    if (!fileError.empty()) {
        for (auto& l : listeners) l(LogLevel::Error, fileError);
    }
}

int Log::AddListener(Listener listener) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    const int id = s.nextId++;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

void Log::RemoveListener(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(id);
}

bool Log::SetFile(const std::filesystem::path& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    CloseFile(s);
    s.filePath = path;
    // The old file is closed by now, so an empty path counts as success.
    if (path.empty()) return true;
    return OpenFile(s);
}

void Log::SetRotateBytesForTests(std::uintmax_t bytes) {
    std::lock_guard lock(State().mutex);
    State().rotateBytes = bytes == 0 ? ROTATE_BYTES : bytes;
}

void Log::SetStderr(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().toStderr = enabled;
}

void Log::SetStderrLevel(LogLevel minimum) {
    std::lock_guard lock(State().mutex);
    State().stderrLevel = minimum;
}

LogCapture::LogCapture(bool silenceStderr) : silenced_(silenceStderr) {
    if (silenced_) {
        // The lock ends with this block: AddListener takes the same non-recursive mutex and would
        // deadlock if it were still held.
        std::lock_guard lock(State().mutex);
        ++State().stderrDepth;
    }
    listenerId_ = Log::AddListener([this](LogLevel level, std::string_view text) {
        entries_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    // Unregistered first, since the callback writes into this object's entries.
    Log::RemoveListener(listenerId_);
    if (silenced_) {
        std::lock_guard lock(State().mutex);
        --State().stderrDepth;
    }
}

int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (const auto& e : entries_) n += e.text == text ? 1 : 0;
    return n;
}

int LogCapture::CountContaining(std::string_view fragment) const {
    int n = 0;
    for (const auto& e : entries_) n += e.text.find(fragment) != std::string::npos ? 1 : 0;
    return n;
}

}  // namespace Platform::Engine
