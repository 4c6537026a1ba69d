// Keeps secrets out of everything a person or a tool can read: log lines, the journal, error
// texts. Addresses lose their credentials and the values of secret-looking query keys; any
// text loses the build's secret values (the API token and secret), plain or escaped.
#pragma once

#include <string>
#include <string_view>

namespace Platform::Web {

class Redactor {
public:
    static constexpr std::string_view MASK = "(secret)";

    // "https://host:port/path?firebase_app_id=1%3A2&api_secret=(secret)". Query keys that name
    // a secret ("secret", "token", "password", "key", "auth", "sig" anywhere in the key) keep
    // the key and lose the value; user:password@ is dropped. Then Text() runs over the result.
    static std::string Address(std::string_view url);

    // A header or query key that names a secret: "secret", "token", "password", "key", "auth"
    // or "sig" anywhere in it, in any case ("x-api-token", "api_secret", "Authorization").
    static bool IsSecretName(std::string_view name);

    // `text` with every occurrence of a secret build setting replaced by MASK.
    static std::string Text(std::string_view text);
};

}  // namespace Platform::Web
