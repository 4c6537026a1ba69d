#include "Platform/Application/LibraryLogs.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Engine/Log.h"

namespace Platform::Application {

namespace {

bool g_routed = false;
bool g_alsaRouted = false;
std::thread::id g_mainThread;
std::mutex g_waitingMutex;
std::vector<std::string> g_waiting;
std::size_t g_dropped = 0;

// The log's listeners (the journal) live on the main thread; other threads' lines wait for it.
void Debug(std::string text) {
    if (std::this_thread::get_id() == g_mainThread) {
        Engine::Log::Debug(text);
        return;
    }
    std::lock_guard lock(g_waitingMutex);
    if (g_waiting.size() < LibraryLogs::MAX_WAITING) g_waiting.push_back(std::move(text));
    else ++g_dropped;
}

void SdlToLog(void*, int category, SDL_LogPriority priority, const char* message) {
    Debug("[SDL] " + std::to_string(category) + "/" + std::to_string(static_cast<int>(priority)) + ": " +
                       (message ? message : ""));
}

// ALSA's error handler: snd_lib_error_handler_t of <alsa/error.h>, a stable C interface.
extern "C" void AlsaToLog(const char* file, int line, const char* function, int err, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string out = std::string("[ALSA] ") + (file ? file : "?") + ":" + std::to_string(line) + " (" +
                        (function ? function : "?") + ") " + text;
    if (err != 0) out += " (error " + std::to_string(err) + ")";
    Debug(std::move(out));
}

using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetHandler = int (*)(AlsaErrorHandler);

// libasound comes with SDL's audio (the process links it already). It is looked up, not
// linked, so a build or a machine without it loses nothing but the routing.
bool RouteAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) return false;
    const auto set = reinterpret_cast<AlsaSetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    const bool routed = set && set(&AlsaToLog) == 0;
    dlclose(alsa);  // NOLOAD took a reference of its own; the library stays loaded
    return routed;
}

}  // namespace

void LibraryLogs::RouteToDebugLog() {
    if (g_routed) return;
    g_routed = true;
    g_mainThread = std::this_thread::get_id();
    SDL_LogSetOutputFunction(&SdlToLog, nullptr);
    g_alsaRouted = RouteAlsa();
}

bool LibraryLogs::AlsaRouted() { return g_alsaRouted; }

void LibraryLogs::Flush() {
    std::vector<std::string> lines;
    std::size_t dropped = 0;
    {
        std::lock_guard lock(g_waitingMutex);
        lines.swap(g_waiting);
        std::swap(dropped, g_dropped);
    }
    for (const std::string& line : lines) Engine::Log::Debug(line);
    if (dropped > 0) Engine::Log::Debug("[SDL/ALSA] " + std::to_string(dropped) + " more lines from other threads left out");
}

}  // namespace Platform::Application
