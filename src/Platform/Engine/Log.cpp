#include "Platform/Engine/Log.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>

namespace Platform::Engine {

namespace {
struct LogState {
    std::mutex mutex;  // the game logs from the main thread; tools may log from workers
    std::map<int, Log::Listener> listeners;
    int nextId = 1;
    std::ofstream file;
    bool toStderr = true;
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

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(s.mutex);
        if (s.toStderr && s.stderrDepth == 0 && level >= s.stderrLevel && level != LogLevel::Debug) {
            std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
        }
        if (s.file.is_open()) {
            s.file << '[' << ToString(level) << "] " << text << '\n';
            s.file.flush();
        }
        listeners.reserve(s.listeners.size());
        for (auto& [id, l] : s.listeners) listeners.push_back(l);
    }
    // Called outside the lock so a listener may log or add listeners itself.
    for (auto& l : listeners) l(level, text);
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
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::app);
    return s.file.is_open();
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
        std::lock_guard lock(State().mutex);
        ++State().stderrDepth;
    }
    listenerId_ = Log::AddListener([this](LogLevel level, std::string_view text) {
        entries_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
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
