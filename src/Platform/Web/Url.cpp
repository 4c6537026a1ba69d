/*
 * Splits addresses into parts, converts percent escapes both ways, builds query strings and
 * recognises loopback hosts. The functions share no state, and each result depends on its
 * arguments alone. Parse sets valid as its last step, so an early return can leave scheme or host
 * filled in a result that must not be used; callers test valid first. Parse strips the brackets of
 * an IPv6 host, and IsLoopbackHost takes such a host with or without them.
 */
#include "Platform/Web/Url.h"

#include <arpa/inet.h>

#include <cctype>

namespace Platform::Web {

namespace {
bool Unreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

std::string Url::Escape(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    // Worst case: each byte becomes three characters.
    out.reserve(text.size() * 3);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c)) {
            out += ch;
        } else {
            out += '%';
            // The high half of the byte comes first: a space is 0x20, so it turns into "%20".
            out += HEX[c >> 4];
            out += HEX[c & 0x0F];
        }
    }
    return out;
}

std::string Url::Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            // "%3A" gives 3 * 16 + 10 = 58, which is ":".
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            // Skipping both digits keeps decoded text from being decoded again: "%2541" yields
            // "%41", not "A".
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string Url::Query(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) {
        if (!out.empty()) out += '&';
        out += Escape(key);
        out += '=';
        out += Escape(value);
    }
    return out;
}

Url::Parts Url::Parse(std::string_view url) {
    Parts parts;
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos || schemeEnd == 0) return parts;
    parts.scheme = Lower(url.substr(0, schemeEnd));
    std::string_view rest = url.substr(schemeEnd + 3);
    // The authority is cut off first, so a ":" or "@" in the path or query is not taken for a port
    // or credentials.
    const auto authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view tail = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    // Credentials in the address are never ours to parse; the host follows the last "@".
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    std::string_view host = authority;
    std::string_view port;
    // An IPv6 literal has colons of its own, so the port is looked for only after the closing
    // bracket.
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return parts;
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return parts;
            port = after.substr(1);
        }
    } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) return parts;
    parts.host = Lower(host);
    if (!port.empty()) {
        int value = 0;
        for (char c : port) {
            // The range test before each further digit keeps value from overflowing on a long run
            // of digits; the test after the loop catches a last digit that went over, as in 65536.
            if (!std::isdigit(static_cast<unsigned char>(c)) || value > 65535) return parts;
            value = value * 10 + (c - '0');
        }
        if (value > 65535) return parts;
        parts.port = value;
    }
    // The fragment goes before the query is looked for, since a "?" after "#" belongs to the
    // fragment.
    const auto fragment = tail.find('#');
    if (fragment != std::string_view::npos) tail = tail.substr(0, fragment);
    const auto question = tail.find('?');
    parts.path = std::string(tail.substr(0, question));
    if (question != std::string_view::npos) parts.query = std::string(tail.substr(question + 1));
    parts.valid = true;
    return parts;
}

bool Url::IsLoopbackHost(std::string_view host) {
    std::string h = Lower(host);
    if (!h.empty() && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    if (h == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

}  // namespace Platform::Web
