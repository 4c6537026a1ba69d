#include "Platform/Web/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "Platform/Application/BuildSettings.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Web/Redactor.h"
#include "Platform/Web/Url.h"

extern char** environ;

namespace Platform::Web {

namespace {

UrlOpener::Handler& CustomHandler() {
    static UrlOpener::Handler handler;
    return handler;
}

bool HasControlCharacters(const std::string& s) {
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return true;
    }
    return false;
}

bool SpawnOpener(const std::string& url) {
    std::string program = Application::BuildSettings::Get("url_opener");
    if (program == "none") return true;
    if (program.empty()) {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return true;  // nobody to show it to
        program = "xdg-open";
    }
    std::vector<std::string> args = {program, url};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        Engine::Log::Warning("[Application] The address opener \"" + program + "\" could not start: " + std::strerror(rc));
        return false;
    }
    // Collect its exit so no zombie is left; the game does not wait for it.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

bool UrlOpener::OpenURL(const std::string& url) {
    const Url::Parts parts = Url::Parse(url);
    if (!parts.valid || (parts.scheme != "http" && parts.scheme != "https") || parts.host.empty() || HasControlCharacters(url)) {
        Engine::Log::Warning("[Application] Refused to open " + Redactor::Address(url) + ": only http and https addresses open");
        return false;
    }
    Engine::Journal::Record("open_url", {{"url", Redactor::Address(url)}});
    Engine::Log::Info("[Application] Opening " + Redactor::Address(url));
    if (const Handler& handler = CustomHandler()) {
        handler(url);
        return true;
    }
    return SpawnOpener(url);
}

void UrlOpener::SetHandler(Handler handler) { CustomHandler() = std::move(handler); }

}  // namespace Platform::Web
