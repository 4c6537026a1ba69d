/*
 * Masks secrets in two passes. Address works on the structure of a URL, dropping credentials and
 * blanking query values by the name of their key, then hands the result to Text. Text goes by
 * value instead, replacing the build's own secrets wherever they appear.
 */
#include "Platform/Web/Redactor.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "Platform/Application/BuildSettings.h"
#include "Platform/Web/Url.h"

namespace Platform::Web {

bool Redactor::IsSecretName(std::string_view key) {
    std::string lower(key);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // plain char can hold for non-ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* word : {"secret", "token", "password", "key", "auth", "sig"}) {
        // Matching inside the name masks too much rather than too little: "monkey" counts because
        // it contains "key".
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

namespace {
void ReplaceAll(std::string& text, const std::string& what) {
    if (what.empty()) return;
    // The search resumes after the inserted mask. Otherwise a value such as "secret", which occurs
    // in MASK itself, would be replaced forever.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + Redactor::MASK.size())) {
        text.replace(at, what.size(), Redactor::MASK);
    }
}
}  // namespace

std::string Redactor::Address(std::string_view url) {
    std::string out(url);
    // Drop "user:password@" from the authority.
    if (const auto schemeEnd = out.find("://"); schemeEnd != std::string::npos) {
        const auto authorityStart = schemeEnd + 3;
        const auto authorityEnd = out.find_first_of("/?#", authorityStart);
        const auto at = out.rfind('@', authorityEnd == std::string::npos ? out.size() : authorityEnd);
        if (at != std::string::npos && at >= authorityStart) out.erase(authorityStart, at + 1 - authorityStart);
    }
    const auto question = out.find('?');
    if (question != std::string::npos) {
        const auto fragment = out.find('#', question);
        const std::string query = out.substr(question + 1, fragment == std::string::npos ? std::string::npos : fragment - question - 1);
        std::string cleaned;
        std::size_t start = 0;
        while (start <= query.size()) {
            auto end = query.find('&', start);
            if (end == std::string::npos) end = query.size();
            const std::string pair = query.substr(start, end - start);
            const auto eq = pair.find('=');
            if (!cleaned.empty()) cleaned += '&';
            // The key is unescaped only for the test, so "%74oken=1" is recognised as "token" but
            // keeps its spelling, giving "%74oken=(secret)".
            if (eq != std::string::npos && IsSecretName(Url::Unescape(pair.substr(0, eq)))) {
                cleaned += pair.substr(0, eq + 1);
                cleaned += MASK;
            } else {
                cleaned += pair;
            }
            start = end + 1;
        }
        out = out.substr(0, question + 1) + cleaned;  // the fragment never reaches a server anyway
    }
    return Text(out);
}

std::string Redactor::Text(std::string_view text) {
    std::string out(text);
    for (const char* key : {"api_token", "api_secret"}) {
        if (!Application::BuildSettings::IsSecret(key)) continue;
        const std::string value = Application::BuildSettings::Get(key);
        // Very short values would mask ordinary words; real secrets are 22 and 36 characters.
        if (value.size() < 6) continue;
        ReplaceAll(out, value);
        ReplaceAll(out, Url::Escape(value));
    }
    return out;
}

}  // namespace Platform::Web
