/*
 * Builds the final argument vector from the registered program and the extras, starts it as a
 * child process and lets go of it without waiting. The path and the extras are checked before the
 * start, so a refused launch creates no process and gives its reason in the result.
 */
#include "Platform/AndroidBridge/Desktop/AppLauncher.h"

#include "Platform/Application/ChildProcess.h"

namespace Platform::AndroidBridge::Desktop {

// "=" is not in the accepted set, so the first "=" of a KEY=VALUE argument ends the key even when
// the value contains more of them.
bool AppLauncher::IsValidExtraKey(std::string_view key) {
    if (key.empty() || key.size() > 64) return false;
    for (char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool AppLauncher::IsValidExtraValue(std::string_view value) {
    // Arguments reach the program as C strings, so a NUL would cut the value short.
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
        // The pair ("mode", "a=b") becomes the two arguments "--extra" and "mode=a=b".
        args.push_back("--extra");
        args.push_back(key + "=" + value);
    }
    Application::ChildProcess::Options options;
    options.argv = std::move(args);
    options.in.stream = Application::ChildProcess::Stream::Inherit;
    Application::ChildProcess child(std::move(options));
    if (!child.Started()) {
        result.error = "cannot start " + child.StartError();
        return result;
    }
    result.pid = child.Pid();
    // The app lives on after the launch; when this process stays (the game) the helper's
    // background reaper collects its exit, else (hublo exits at once) the system does.
    if (reapInBackground) child.Detach();
    else child.Release();
    result.ok = true;
    return result;
}

}  // namespace Platform::AndroidBridge::Desktop
