/*
 * Turns three remote configuration texts, "ad_setup", "blocking_popup" and "apps", into typed
 * settings. Each text is fetched by key, has its human-readable labels replaced by field names
 * while still raw text, and is then parsed and read into its record. Nothing parsed is kept: each
 * getter repeats the whole path, so a caller that needs several advertisement values does less
 * work by calling ReadAdsConfiguration once. An absent or unreadable document yields none, or a
 * fixed fallback in the single-value getters, and broken text is logged without flooding the log.
 */
#include "Brio/Scripts/ConfigurationManager.h"

#include <array>
#include <functional>
#include <map>
#include <utility>

#include "Brio/Scripts/HubloGamesConfigurationsArrayWrapper.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/SingleInstance.h"
#include "Platform/Json/JsonRecord.h"
#include "Platform/Packages/RemoteConfig.h"

namespace Brio {

namespace {


using Label = std::pair<std::string_view, std::string_view>;

// Order matters: "On fire additional alert" begins "On fire additional alert frequency", so the
// longer label goes first.
constexpr std::array<Label, 14> kAdsLabels{{
    {"Is inter before level enabled", "isInterstitialLevelStartEnabled"},
    {"Inter interval", "interstitialDelayDuration"},
    {"Inter CPM drop multiplier", "interstitialRevenueDropMultiplier"},
    {"Min inter number before CPM", "interstitialsMinNumberBeforeDropMultiplier"},
    {"Inter shutdown period", "interstitialDisablePeriod"},
    {"Game on fire period", "gameOnFirePeriod"},
    {"Game shutdown period", "gamePlayDuration"},
    {"On fire alert enabled", "onFireAlertEnabled"},
    {"On fire alert spot skip counter", "onFireAlertSkipCount"},
    {"On fire default alert", "onFireDefaultAlertType"},
    {"On fire additional alert frequency", "onFireAdditionalAlertSkipCount"},
    {"On fire additional alert", "onFireAdditionalAlertType"},
    {"Our games App Store", "allGamesAppStoreURLString"},
    {"Our games Google Play", "allGamesGooglePlayURLString"},
}};
// Matching is case-sensitive, which is why "Title" needs an entry although it differs from the
// field name only in its first letter.
constexpr std::array<Label, 3> kBlockingLabels{{{"Is enabled", "isEnabled"}, {"Title", "title"}, {"Description", "description"}}};
constexpr std::array<Label, 3> kAppsLabels{{{"app_store", "AppStoreURL"}, {"google_play", "GooglePlayURL"}, {"icon_url", "iconURL"}}};

// Applies the labels in table order, each pass working on the result of the one before. It sees
// plain text, not JSON, so an occurrence inside a value is replaced just like one in a key. Were
// "On fire additional alert" to run before its longer sibling, the key "On fire additional alert
// frequency" would turn into "onFireAdditionalAlertType frequency", which matches no field. A new
// label that contains another one must therefore come first, and no replacement should contain a
// later label.
template <std::size_t N>
std::string Rewrite(std::string text, const std::array<Label, N>& labels) {
    std::string out;
    for (const auto& [from, to] : labels) {
        std::size_t at = text.find(from);
        if (at == std::string::npos) continue;
        // After the swap below, `out` holds the text of the previous pass, so it has to be emptied
        // before it is filled again.
        out.clear();
        out.reserve(text.size() + 64);
        // `start` is the first character not yet copied. In {"app_store":1} the label is found at
        // 2, so two characters are copied, "AppStoreURL" is added and `start` moves to 2 + 9 = 11,
        // the closing quote; the tail from there is appended after the loop.
        std::size_t start = 0;
        // Left to right, never looking into text already replaced.
        for (; at != std::string::npos; at = text.find(from, start)) {
            out.append(text, start, at - start).append(to);
            start = at + from.size();
        }
        out.append(text, start, std::string::npos);
        text.swap(out);
    }
    return text;
}

// A missing key and an empty value both count as no document. Rewrite receives a copy, so the text
// held by the remote configuration keeps its original labels.
template <std::size_t N>
std::optional<std::string> Document(std::string_view key, const std::array<Label, N>& labels) {
    const std::string* value = Platform::Packages::RemoteConfig::Instance().FindValue(key);
    if (!value || value->empty()) return std::nullopt;
    return Rewrite(*value, labels);
}

// One log line per broken text of a key, however often it is read.
void ReportOnce(std::string_view key, const std::string& text, const std::string& problem) {
    // Only the hash of the last reported text is kept for a key: the same broken text stays quiet
    // on later reads, a changed one is logged again, and returning to an earlier one is logged
    // once more. The transparent comparator lets `find` take the string_view without building a
    // string.
    static std::map<std::string, std::size_t, std::less<>> reported;
    const std::size_t hash = std::hash<std::string>{}(text);
    auto it = reported.find(key);
    if (it != reported.end() && it->second == hash) return;
    reported[std::string(key)] = hash;
    Platform::Engine::Log::Warning("--> ConfigurationManager: \"" + std::string(key) + "\" " + problem);
}

std::string Problems(const Platform::Json::Report& report) {
    std::string text;
    for (const auto& p : report.Errors()) {
        if (!text.empty()) text += "; ";
        text += p.Text();
        // The length is checked after an entry is added, so entries are never cut in half and the
        // text may pass 300: with 290 characters so far, an entry of 40 makes 290 + 2 + 40 = 332
        // and ends the list.
        if (text.size() > 300) break;
    }
    return text;
}

// The parsed object, or none (reported) when the text is not a JSON object.
std::optional<Platform::Json::Value> ParseObject(std::string_view key, const std::string& text) {
    std::string error;
    std::optional<Platform::Json::Value> v = Platform::Json::Parse(text, error);
    if (!v) {
        ReportOnce(key, text, "is not JSON (" + error + "); it reads as absent");
        return std::nullopt;
    }
    // Text can be valid JSON and still be a list or a bare number, which has no members for the
    // record readers to look up.
    if (!v->is_object()) {
        ReportOnce(key, text, std::string("must be a JSON object, found ") + Platform::Json::TypeName(*v) + "; it reads as absent");
        return std::nullopt;
    }
    return v;
}

}  // namespace

ConfigurationManager* ConfigurationManager::instance() { return Platform::Engine::SingleInstance<ConfigurationManager>::Get(); }

void ConfigurationManager::Awake() {
    // A refused claim returns before the object is marked to survive scene loads.
    if (!Platform::Engine::SingleInstance<ConfigurationManager>::Claim(this)) return;
    Platform::Engine::GameObject::DontDestroyOnLoad(&gameObject());
}

void ConfigurationManager::OnDestroy() {
    Platform::Engine::SingleInstance<ConfigurationManager>::Release(this);
}

// These three work on any text handed in, so the label tables can be applied without the remote
// configuration.
std::string ConfigurationManager::RewriteAdsLabels(std::string text) { return Rewrite(std::move(text), kAdsLabels); }
std::string ConfigurationManager::RewriteBlockingLabels(std::string text) { return Rewrite(std::move(text), kBlockingLabels); }
std::string ConfigurationManager::RewriteAppsLabels(std::string text) { return Rewrite(std::move(text), kAppsLabels); }

std::optional<std::string> ConfigurationManager::AdsConfigurationString() const { return Document("ad_setup", kAdsLabels); }
std::optional<std::string> ConfigurationManager::BlockingConfigurationString() const { return Document("blocking_popup", kBlockingLabels); }
std::optional<std::string> ConfigurationManager::HubloAppsConfigurationString() const { return Document("apps", kAppsLabels); }

// Gives none when the document is missing, is not JSON or is not an object. Members of the wrong
// type do not discard the document: they are reported together in one warning and the rest of the
// record is still returned.
std::optional<AdsConfiguration> ConfigurationManager::ReadAdsConfiguration() const {
    const std::optional<std::string> text = AdsConfigurationString();
    if (!text) return std::nullopt;
    const std::optional<Platform::Json::Value> object = ParseObject("ad_setup", *text);
    if (!object) return std::nullopt;
    Platform::Json::Report report;
    AdsConfiguration c = AdsConfiguration::Read(*object, report);
    if (report.HasErrors()) ReportOnce("ad_setup", *text, "has members of the wrong type, read as missing: " + Problems(report));
    return c;
}

// In this getter and those below, the fallback stands in for a whole document that is absent or
// unreadable, not for a single missing member. Switches then read false and numbers read 0, so a
// caller cannot tell a configured 0 from no configuration; ReadAdsConfiguration makes that
// difference visible.
bool ConfigurationManager::AdsIsInterstitialLevelStartEnabled() const {
    const auto c = ReadAdsConfiguration();
    return c ? c->isInterstitialLevelStartEnabled : false;
}
float ConfigurationManager::AdsInterstitialDelayDuration() const {
    const auto c = ReadAdsConfiguration();
    return c ? c->interstitialDelayDuration : 0.0f;
}
double ConfigurationManager::AdsInterstitialRevenueDropMultiplier() const {
    const auto c = ReadAdsConfiguration();
    return c ? c->interstitialRevenueDropMultiplier : 0.0;
}
std::int32_t ConfigurationManager::AdsInterstitialsMinNumberBeforeDropMultiplier() const {
    const auto c = ReadAdsConfiguration();
    return c ? c->interstitialsMinNumberBeforeDropMultiplier : 0;
}
std::int32_t ConfigurationManager::AdsInterstitialDisablePeriod() const {
    const auto c = ReadAdsConfiguration();
    return c ? c->interstitialDisablePeriod : 0;
}
std::int32_t ConfigurationManager::GameOnFirePeriod() const {
    const auto c = ReadAdsConfiguration();
    return c ? c->gameOnFirePeriod : 0;
}
std::int32_t ConfigurationManager::GamePlayDuration() const {
    const auto c = ReadAdsConfiguration();
    return c ? c->gamePlayDuration : 0;
}
bool ConfigurationManager::IsRewardedEnabled() const {
    const auto c = ReadAdsConfiguration();
    return c ? c->isRewardedEnabled : false;
}
bool ConfigurationManager::OnFireAlertEnabled() const {
    const auto c = ReadAdsConfiguration();
    return c ? c->onFireAlertEnabled : false;
}
std::int32_t ConfigurationManager::OnFireAlertSkipCount() const {
    const auto c = ReadAdsConfiguration();
    return c ? c->onFireAlertSkipCount : 0;
}
// "games" is returned only when there is no readable document; otherwise the record's own member
// is passed on as it was read. `c` is not const here, so the string can be moved out instead of
// copied.
std::optional<std::string> ConfigurationManager::OnFireDefaultAlertType() const {
    auto c = ReadAdsConfiguration();
    return c ? std::move(c->onFireDefaultAlertType) : std::optional<std::string>("games");
}
std::optional<std::string> ConfigurationManager::OnFireAdditionalAlertType() const {
    auto c = ReadAdsConfiguration();
    return c ? std::move(c->onFireAdditionalAlertType) : std::optional<std::string>("tasks");
}
std::int32_t ConfigurationManager::OnFireAdditionalAlertSkipCount() const {
    const auto c = ReadAdsConfiguration();
    return c ? c->onFireAdditionalAlertSkipCount : 0;
}
// None can mean that there is no readable document or that the record holds no address; the caller
// sees no difference.
std::optional<std::string> ConfigurationManager::AllGamesAppStoreURLString() const {
    auto c = ReadAdsConfiguration();
    return c ? std::move(c->allGamesAppStoreURLString) : std::nullopt;
}
std::optional<std::string> ConfigurationManager::AllGamesGooglePlayURLString() const {
    auto c = ReadAdsConfiguration();
    return c ? std::move(c->allGamesGooglePlayURLString) : std::nullopt;
}

// A result only says that the document could be read. A switched-off pop-up is returned too, so
// callers must check `isEnabled` as well.
std::optional<Brio::BlockingConfiguration> ConfigurationManager::BlockingConfiguration() const {
    const std::optional<std::string> text = BlockingConfigurationString();
    if (!text) return std::nullopt;
    const std::optional<Platform::Json::Value> object = ParseObject("blocking_popup", *text);
    if (!object) return std::nullopt;
    Platform::Json::Report report;
    // The type needs its namespace here because, inside the class, the plain name means this
    // member function.
    Brio::BlockingConfiguration c = Brio::BlockingConfiguration::Read(*object, report);
    if (report.HasErrors()) ReportOnce("blocking_popup", *text, "has members of the wrong type, read as missing: " + Problems(report));
    return c;
}

// This document is a list, so it goes through FromListText instead of ParseObject, which would
// reject an array. Text that is not a list gives none, while problems with single entries are only
// logged and the remaining list is returned.
std::optional<std::vector<HubloGameConfiguration>> ConfigurationManager::HubloGamesConfigurations() const {
    const std::optional<std::string> text = HubloAppsConfigurationString();
    if (!text) return std::nullopt;
    Platform::Json::Report report;
    std::string error;
    std::optional<HubloGamesConfigurationsArrayWrapper> wrapper = HubloGamesConfigurationsArrayWrapper::FromListText(*text, report, error);
    if (!wrapper) {
        ReportOnce("apps", *text, "is not a JSON array (" + error + "); it reads as absent");
        return std::nullopt;
    }
    if (report.HasErrors()) ReportOnce("apps", *text, "has entries of the wrong type, left out or read as missing: " + Problems(report));
    // The list is a member of the wrapper, not a local variable of its own, so without the
    // explicit move it would be copied.
    return std::move(wrapper->configurations);
}

}  // namespace Brio
