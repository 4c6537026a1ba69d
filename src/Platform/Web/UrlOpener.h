// Opening an external address (a store page, a web page) with the desktop's opener, as a phone
// hands it to the store app or the browser. It lives with the address rules it shares with the
// requests (parsing, redaction), above the application layer. Only http and https addresses are accepted; the
// opener is started with an argument vector, never through a shell, and not waited for.
//
// The opener is the build setting "url_opener" (a program name or path; "none" opens
// nothing), else "xdg-open" when a display is there. Every accepted address goes to the
// journal as "open_url" {url}; tests and tools may replace the opener with a handler.
#pragma once

#include <functional>
#include <string>

namespace Platform::Web {

class UrlOpener {
public:
    using Handler = std::function<void(const std::string& url)>;

    // False (with a warning) for an address that is not http(s) or that the opener could not
    // take; the app that opens takes the foreground, this returns at once.
    static bool OpenURL(const std::string& url);

    // Replaces the desktop opener; an empty handler restores it.
    static void SetHandler(Handler handler);
};

}  // namespace Platform::Web
