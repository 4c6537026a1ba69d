#include "Platform/AndroidBridge/Desktop/AppLauncher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace Platform::AndroidBridge::Desktop {

bool AppLauncher::IsValidExtraKey(std::string_view key) {
    if (key.empty() || key.size() > 64) return false;
    for (char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool AppLauncher::IsValidExtraValue(std::string_view value) {
    return value.size() <= 4096 && value.find('\0') == std::string_view::npos && value.find('\n') == std::string_view::npos;
}

AppLauncher::Result AppLauncher::Launch(const std::vector<std::string>& argv, const Extras& extras, bool reapInBackground) {
    Result result;
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/') {
        result.error = "the app has no program to start";
        return result;
    }
    std::vector<std::string> args = argv;
    for (const auto& [key, value] : extras) {
        if (!IsValidExtraKey(key) || !IsValidExtraValue(value)) {
            result.error = "an extra is not usable";
            return result;
        }
        args.push_back("--extra");
        args.push_back(key + "=" + value);
    }
    std::vector<char*> raw;
    raw.reserve(args.size() + 1);
    for (std::string& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, raw.data(), environ);
    if (rc != 0) {
        result.error = "cannot start " + args[0] + ": " + std::strerror(rc);
        return result;
    }
    if (reapInBackground) {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    result.ok = true;
    result.pid = pid;
    return result;
}

}  // namespace Platform::AndroidBridge::Desktop
