// Starts an installed app on the desktop: the argument vector the hub registered for it,
// with the intent's string extras appended as "--extra" "KEY=VALUE" pairs. The program is
// started directly (Application::ChildProcess), never through a shell, so no extra can change
// what is run.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::AndroidBridge::Desktop {

class AppLauncher {
public:
    using Extras = std::vector<std::pair<std::string, std::string>>;

    struct Result {
        bool ok = false;
        pid_t pid = -1;
        std::string error;  // why it could not start
    };

    // argv[0] must be an absolute path. Does not wait for the program; with `reapInBackground`
    // a helper thread collects its exit status so no zombie is left (the game keeps running,
    // `hublo` exits at once and leaves that to the system).
    static Result Launch(const std::vector<std::string>& argv, const Extras& extras, bool reapInBackground);

    // Letters, digits, ".", "_" and "-", 1 to 64 characters.
    static bool IsValidExtraKey(std::string_view key);
    // Any one line of text up to 4096 bytes without NUL.
    static bool IsValidExtraValue(std::string_view value);
};

}  // namespace Platform::AndroidBridge::Desktop
