// The debug log: three levels, every line to stderr and to the run's log file, and to any
// number of listeners (the headless journal, tests capturing exact texts). Text that is not
// UTF-8 (a user id from the hub, a server's answer) is logged with U+FFFD for its bad bytes.
// A fourth level, debug, is for what the libraries underneath say (SDL, ALSA): file and
// listeners only, never stderr.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Engine {

enum class LogLevel { Debug, Info, Warning, Error };

const char* ToString(LogLevel level);

class Log {
public:
    using Listener = std::function<void(LogLevel, std::string_view)>;

    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Listeners are called on the thread that logs (the main thread in the game).
    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    // Appends every later line to `path` (mode 0600: lines may name the player); an empty path
    // closes the file. Past ROTATE_BYTES the file becomes "<path>.1" (and ".1" becomes ".2", up
    // to KEPT_FILES old files), so the log never grows without bound. A write that fails (a full
    // disk, a file-size limit) is reported once to the other outputs and the file is dropped.
    static bool SetFile(const std::filesystem::path& path);
    static constexpr std::uintmax_t ROTATE_BYTES = 1024 * 1024;
    static constexpr int KEPT_FILES = 3;
    // Tests: a smaller threshold (0 restores ROTATE_BYTES).
    static void SetRotateBytesForTests(std::uintmax_t bytes);
    // Whether lines go to stderr (on by default; tests and the headless journal switch it off).
    static void SetStderr(bool enabled);
    // Lines below this level are not written to stderr (they still reach file and listeners);
    // debug lines never are.
    static void SetStderrLevel(LogLevel minimum);
};

struct LogEntry {
    LogLevel level;
    std::string text;
};

// Collects every line logged while it lives; tests assert on the exact texts.
class LogCapture {
public:
    explicit LogCapture(bool silenceStderr = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    int Count(std::string_view text) const;
    int CountContaining(std::string_view fragment) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    bool ContainsFragment(std::string_view fragment) const { return CountContaining(fragment) > 0; }
    void Clear() { entries_.clear(); }

private:
    std::vector<LogEntry> entries_;
    int listenerId_ = -1;
    bool silenced_ = false;
};

}  // namespace Platform::Engine
