// Small, allocation-light helpers for the addresses the game talks to: percent-escaping,
// splitting off the parts the transport rules look at, and the loopback test that decides
// whether plain http is allowed.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::Web {

class Url {
public:
    struct Parts {
        std::string scheme;  // lower case, without "://"
        std::string host;    // without brackets for IPv6 literals, lower case
        int port = -1;       // -1 when the address names none
        std::string path;    // from the first "/" up to "?" or "#", may be empty
        std::string query;   // without the "?", may be empty
        bool valid = false;
    };

    // Percent-encodes the UTF-8 bytes of `text`; only the unreserved characters A-Z a-z 0-9
    // "-" "." "_" "~" stay as they are. Hex digits are upper case ("1:2" -> "1%3A2").
    static std::string Escape(std::string_view text);
    // Reverses Escape (and "+" as a space, as form-encoded query strings use it). Malformed
    // escapes are kept as written.
    static std::string Unescape(std::string_view text);

    // "key=value&key=value" with both sides escaped, in the order given.
    static std::string Query(const std::vector<std::pair<std::string, std::string>>& pairs);

    static Parts Parse(std::string_view url);

    // "localhost", anything in 127.0.0.0/8, and ::1.
    static bool IsLoopbackHost(std::string_view host);
};

}  // namespace Platform::Web
