/*
 * Resolves the data and assets directories anew on each call, from an override first, then the
 * environment, then a fallback. The overrides sit in one mutex-guarded state, so a setter takes
 * effect from the next call. DataDir also creates its directory, while AssetsDir just returns a
 * path.
 */
#include "Platform/Application/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

#include "Platform/Engine/Log.h"

#ifndef COVERUN_DATA_DIR
#define COVERUN_DATA_DIR "data"
#endif

namespace Platform::Application {

namespace fs = std::filesystem;
using Platform::Engine::Log;

namespace {
struct PathsState {
    std::mutex mutex;
    fs::path dataOverride;
    fs::path assetsOverride;
    fs::path lastCreateFailure;  // so a missing directory is not reported on every call
};
// Built on first use, so it is ready even for calls made during static initialisation.
PathsState& State() {
    static PathsState state;
    return state;
}

// An unset variable and an empty one both come back as an empty string, so callers test for just
// one case.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

fs::path HomeDir() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    // A service started without HOME still has a password-database entry.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return fs::current_path();
}

fs::path DefaultDataDir() {
    // XDG says relative values are invalid and must be ignored.
    fs::path xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.is_absolute()) return xdg / "coverun";
    return HomeDir() / ".local" / "share" / "coverun";
}
}  // namespace

fs::path Paths::DataDir() {
    PathsState& s = State();
    fs::path dir;
    {
        // The lock covers just the choice of path; the disk work below runs without it, so a slow
        // disk does not hold up other callers.
        std::lock_guard lock(s.mutex);
        dir = s.dataOverride.empty() ? DefaultDataDir() : s.dataOverride;
    }
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
        // create_directories reports no error if another process made the directory in the
        // meantime.
        if (ec) {
            std::lock_guard lock(s.mutex);
            if (s.lastCreateFailure != dir) {
                s.lastCreateFailure = dir;
                Log::Error("[Paths]: Cannot create the data directory " + dir.string() + ": " + ec.message());
            }
        }
    }
    return dir;
}

void Paths::SetDataDir(const fs::path& path) {
    std::lock_guard lock(State().mutex);
    State().dataOverride = path;
}

fs::path Paths::AssetsDir() {
    PathsState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.assetsOverride.empty()) return s.assetsOverride;
    std::string env = Env("COVERUN_ASSETS_DIR");
    if (!env.empty()) return env;
    return COVERUN_DATA_DIR;
}

void Paths::SetAssetsDir(const fs::path& path) {
    std::lock_guard lock(State().mutex);
    State().assetsOverride = path;
}

}  // namespace Platform::Application
