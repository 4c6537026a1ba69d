/*
 * Holds the build settings in one process-wide map of text values, filled from several sources
 * where the later one wins. Load must come first because it clears the map; ApplyOverlay and
 * ApplyEnvironment then replace single values. The shipped file and the overlay both go through
 * ApplyObject, which checks and stores each entry on its own.
 */
#include "Platform/Application/BuildSettings.h"

#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "Platform/Application/Paths.h"
#include "Platform/Engine/Log.h"
#include "Platform/Prefs/AtomicFile.h"

namespace Platform::Application {

namespace {
// Load seeds these keys with blanks, ApplyEnvironment looks up only these, and ApplyObject warns
// about others. A new setting must be added here to be read from the environment.
constexpr const char* KNOWN_KEYS[] = {
    "package_identifier", "ad_unit_interstitial_id", "ad_unit_banner_id", "ad_unit_rewarded_id", "hub_backend_url",
    "ad_reward_url", "api_token", "client_public_key", "server_public_key", "measurement_endpoint", "firebase_app_id",
    "api_secret", "remote_config_url", "analytics_collector_url", "ca_file", "ads_sdk_settings"};
constexpr std::size_t MAX_FILE_BYTES = 1 << 20;  // a settings file is a few kilobytes

std::string EnvName(std::string_view key) {
    std::string name = "COVERUN_SETTING_";
    // toupper is undefined for negative values, hence the cast through unsigned char. "ca_file"
    // becomes COVERUN_SETTING_CA_FILE.
    for (char c : key) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// A regular file within the cap: a FIFO or a device given as --settings must neither block the
// start nor be read without end. `why` says what was wrong otherwise.
bool ReadFile(const std::filesystem::path& file, std::string& out, std::string& why) {
    const Prefs::ReadResult read = Prefs::AtomicFile::Read(file, MAX_FILE_BYTES);
    out = read.content;
    why = read.reason;
    return read.ok;
}
}  // namespace

std::map<std::string, std::string, std::less<>>& BuildSettings::Values() {
    // Built on first use, so it is ready whenever it is called. The std::less<> comparator lets
    // Get and Has search by string_view without making a string.
    static std::map<std::string, std::string, std::less<>> values;
    return values;
}

bool BuildSettings::ApplyObject(const std::string& text, const std::string& source) {
    if (text.size() > MAX_FILE_BYTES) {
        Engine::Log::Error("[Settings] " + source + " is too large to be a settings file; it was ignored");
        return false;
    }
    // The last argument turns off exceptions: malformed text comes back as a discarded value,
    // tested below.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Engine::Log::Error("[Settings] " + source + " is not a JSON object of settings; it was ignored");
        return false;
    }
    bool allGood = true;
    for (const auto& [key, value] : j.items()) {
        if (!value.is_string()) {
            Engine::Log::Error("[Settings] " + source + ": \"" + key + "\" must be a text; it was ignored");
            // The loop carries on, so {"ad_reward_url": "x", "ca_file": 5} stores the first,
            // leaves ca_file as it was and returns false.
            allGood = false;
            continue;
        }
        bool known = false;
        for (const char* k : KNOWN_KEYS) known = known || key == k;
        // An unknown key is only warned about; it is still stored and doesn't make the result
        // false.
        if (!known) Engine::Log::Warning("[Settings] " + source + ": unknown setting \"" + key + "\"");
        Values()[key] = value.get<std::string>();
    }
    return allGood;
}

void BuildSettings::Load() {
    Values().clear();
    for (const char* k : KNOWN_KEYS) Values()[k] = "";
    const auto file = Paths::AssetsDir() / "build_settings.json";
    std::string text, why;
    if (!ReadFile(file, text, why)) {
        Engine::Log::Error("[Settings] Cannot read " + file.string() + " (" + why + "); the build settings are empty");
    } else {
        ApplyObject(text, file.string());
    }
}

void BuildSettings::ApplyEnvironment() {
    for (const char* k : KNOWN_KEYS) {
        // A variable that is set but empty counts too and blanks the file's value; an unset one
        // leaves it alone.
        if (const char* env = std::getenv(EnvName(k).c_str())) Values()[k] = env;
    }
}

bool BuildSettings::ApplyOverlay(const std::filesystem::path& file) {
    std::string text, why;
    if (!ReadFile(file, text, why)) {
        Engine::Log::Error("[Settings] Cannot read the settings overlay " + file.string() + " (" + why + ")");
        return false;
    }
    return ApplyObject(text, file.string());
}

void BuildSettings::Set(const std::string& key, std::string value) { Values()[key] = std::move(value); }

std::string BuildSettings::Get(std::string_view key) {
    auto it = Values().find(key);
    return it == Values().end() ? std::string() : it->second;
}

bool BuildSettings::Has(std::string_view key) {
    auto it = Values().find(key);
    // A blank value counts as absent, so the keys seeded by Load report false until a source fills
    // them.
    return it != Values().end() && !it->second.empty();
}

// Describe masks exactly these keys, so a new secret setting has to be added here as well.
bool BuildSettings::IsSecret(std::string_view key) { return key == "api_token" || key == "api_secret"; }

std::string BuildSettings::Describe(std::string_view key) {
    const std::string value = Get(key);
    // A secret still shows whether it is filled, which helps to spot a missing one in a log.
    return std::string(key) + "=" + (IsSecret(key) ? (value.empty() ? "(empty)" : "(secret)") : value);
}

void BuildSettings::ResetForTests() { Values().clear(); }

}  // namespace Platform::Application
