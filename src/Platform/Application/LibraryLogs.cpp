#include "Platform/Application/LibraryLogs.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Platform/Engine/Log.h"

namespace Platform::Application {

namespace {

bool g_routed = false;
bool g_alsaRouted = false;

void SdlToLog(void*, int category, SDL_LogPriority priority, const char* message) {
    Engine::Log::Debug("[SDL] " + std::to_string(category) + "/" + std::to_string(static_cast<int>(priority)) + ": " +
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
    Engine::Log::Debug(out);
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
    SDL_LogSetOutputFunction(&SdlToLog, nullptr);
    g_alsaRouted = RouteAlsa();
}

bool LibraryLogs::AlsaRouted() { return g_alsaRouted; }

}  // namespace Platform::Application
