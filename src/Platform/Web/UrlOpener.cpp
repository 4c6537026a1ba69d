/*
 * Checks an external address, records it and hands it to a replacement handler or to a child
 * process. The checks come before the choice between the two, so a handler sees only accepted
 * addresses. The journal entry is written before the opener starts and therefore also exists when
 * the start fails. The handler is shared by the whole process.
 */
#include "Platform/Web/UrlOpener.h"

#include <cstdlib>
#include <string>

#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/ChildProcess.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Web/Redactor.h"
#include "Platform/Web/Url.h"

namespace Platform::Web {

namespace {

using Application::BuildSettings;
using Application::ChildProcess;

// A static inside the function is built on first use, so SetHandler also works during the start-up
// of other static objects.
UrlOpener::Handler& CustomHandler() {
    static UrlOpener::Handler handler;
    return handler;
}

bool HasControlCharacters(const std::string& s) {
    for (char c : s) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return true;
    }
    return false;
}

bool SpawnOpener(const std::string& url) {
    std::string program = BuildSettings::Get("url_opener");
    // Opening nothing on request counts as success, so OpenURL returns true.
    if (program == "none") return true;
    if (program.empty()) {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return true;  // nobody to show it to
        program = "xdg-open";
    }
    ChildProcess::Options options;
    options.argv = {program, url};
    options.searchPath = true;
    ChildProcess opener(std::move(options));
    if (!opener.Started()) {
        Engine::Log::Warning("[Application] The address opener \"" + program + "\" could not start: " + opener.StartError());
        return false;
    }
    // The game does not wait for it; its exit is collected so no zombie is left.
    opener.Detach();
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
