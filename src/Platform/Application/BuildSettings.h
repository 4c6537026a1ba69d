// What the build is given: ad unit ids, service addresses, the API token, public keys, the
// analytics ids, the package identifier. Read from data/build_settings.json, then overlaid by a
// --settings file, then by environment variables COVERUN_SETTING_<KEY IN UPPER CASE>.
// Secret values (IsSecret) are never logged or shown; use Describe() for messages.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace Platform::Application {

class BuildSettings {
public:
    // Loads the shipped file (AssetsDir()/build_settings.json). A missing or broken file is
    // logged and leaves empty values.
    static void Load();
    // Environment variables win over files; call after the overlay.
    static void ApplyEnvironment();
    // Overlays a settings file (JSON object of text values). False, with one log line, when it
    // cannot be read or is not such an object; values it does hold that are good still apply.
    static bool ApplyOverlay(const std::filesystem::path& file);
    // Sets one value (tests, tools).
    static void Set(const std::string& key, std::string value);

    // The value of `key`, or "" when absent.
    static std::string Get(std::string_view key);
    static bool Has(std::string_view key);

    static bool IsSecret(std::string_view key);
    // "key=value" for logs, with secrets masked.
    static std::string Describe(std::string_view key);

    static void ResetForTests();

private:
    static std::map<std::string, std::string, std::less<>>& Values();
    static bool ApplyObject(const std::string& text, const std::string& source);
};

}  // namespace Platform::Application
