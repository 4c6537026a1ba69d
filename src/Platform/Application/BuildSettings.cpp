#include "Platform/Application/BuildSettings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Platform/Application/Paths.h"
#include "Platform/Engine/Log.h"

namespace Platform::Application {

namespace {
constexpr const char* kKnownKeys[] = {
    "package_identifier", "ad_unit_interstitial_id", "ad_unit_banner_id", "ad_unit_rewarded_id", "hub_backend_url",
    "ad_reward_url", "api_token", "client_public_key", "server_public_key", "measurement_endpoint", "firebase_app_id",
    "api_secret", "remote_config_url", "analytics_collector_url", "ca_file", "ads_sdk_settings"};
constexpr std::size_t kMaxFileBytes = 1 << 20;  // a settings file is a few kilobytes

std::string EnvName(std::string_view key) {
    std::string name = "COVERUN_SETTING_";
    for (char c : key) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

bool ReadFile(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}
}  // namespace

std::map<std::string, std::string, std::less<>>& BuildSettings::Values() {
    static std::map<std::string, std::string, std::less<>> values;
    return values;
}

bool BuildSettings::ApplyObject(const std::string& text, const std::string& source) {
    if (text.size() > kMaxFileBytes) {
        Engine::Log::Error("[Settings] " + source + " is too large to be a settings file; it was ignored");
        return false;
    }
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Engine::Log::Error("[Settings] " + source + " is not a JSON object of settings; it was ignored");
        return false;
    }
    bool allGood = true;
    for (const auto& [key, value] : j.items()) {
        if (!value.is_string()) {
            Engine::Log::Error("[Settings] " + source + ": \"" + key + "\" must be a text; it was ignored");
            allGood = false;
            continue;
        }
        bool known = false;
        for (const char* k : kKnownKeys) known = known || key == k;
        if (!known) Engine::Log::Warning("[Settings] " + source + ": unknown setting \"" + key + "\"");
        Values()[key] = value.get<std::string>();
    }
    return allGood;
}

void BuildSettings::Load() {
    Values().clear();
    for (const char* k : kKnownKeys) Values()[k] = "";
    const auto file = Paths::AssetsDir() / "build_settings.json";
    std::string text;
    if (!ReadFile(file, text)) {
        Engine::Log::Error("[Settings] Cannot read " + file.string() + "; the build settings are empty");
    } else {
        ApplyObject(text, file.string());
    }
}

void BuildSettings::ApplyEnvironment() {
    for (const char* k : kKnownKeys) {
        if (const char* env = std::getenv(EnvName(k).c_str())) Values()[k] = env;
    }
}

bool BuildSettings::ApplyOverlay(const std::filesystem::path& file) {
    std::string text;
    if (!ReadFile(file, text)) {
        Engine::Log::Error("[Settings] Cannot read the settings overlay " + file.string());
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
    return it != Values().end() && !it->second.empty();
}

bool BuildSettings::IsSecret(std::string_view key) { return key == "api_token" || key == "api_secret"; }

std::string BuildSettings::Describe(std::string_view key) {
    const std::string value = Get(key);
    return std::string(key) + "=" + (IsSecret(key) ? (value.empty() ? "(empty)" : "(secret)") : value);
}

void BuildSettings::ResetForTests() { Values().clear(); }

}  // namespace Platform::Application
