/*
 * Turns a JSON settings file into an AdsSettings value, starting from the built-in defaults and
 * overwriting the members it can use. Load reads and parses the file and hands the result to
 * FromJson, which reads the top-level members and then one object per ad format. Read rejects
 * single values by type, while ReadFormat also brings numbers into range. Problems with the input
 * are logged as warnings, so the caller gets a usable value instead of an error.
 */
#include "Platform/Packages/AdsSettings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <type_traits>

#include "Platform/Engine/Log.h"
#include "Platform/Prefs/AtomicFile.h"

namespace Platform::Packages {

namespace {

using Json = nlohmann::json;

// Reads `key` into `out` when present with the right type; a wrong type is logged and skipped.
template <class T>
void Read(const Json& j, const char* key, T& out, const std::string& source) {
    // The assignment comes after the conversion, so when get throws, `out` still holds its
    // default. A list converts as a whole: one string inside "revenue_series" makes the entire
    // series keep its default.
    auto it = j.find(key);
    if (it == j.end()) return;
    // A number the field cannot hold (a seed of 1e20) would not convert to a defined value.
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        if (it->is_number_float()) {
            const double v = it->template get<double>();
            // The bounds are widened by one because the conversion cuts off the fraction: for a
            // 32-bit unsigned field 4294967295.5 still becomes 4294967295, while 4294967296.0 is
            // refused.
            if (!(v > static_cast<double>(std::numeric_limits<T>::min()) - 1.0 && v < static_cast<double>(std::numeric_limits<T>::max()) + 1.0)) {
                Engine::Log::Warning("[Ads SDK] " + source + ": \"" + key + "\" is out of range, default kept");
                return;
            }
        }
    }
    try {
        out = it->get<T>();
    } catch (const Json::exception&) {
        Engine::Log::Warning("[Ads SDK] " + source + ": \"" + key + "\" has the wrong type, default kept");
    }
}

// NaN and infinity become 0 rather than the nearest bound, since clamping cannot bring NaN into
// range. A share of 1.5 becomes 1.
double Share(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }
float Seconds(float v, float max) { return std::isfinite(v) ? std::clamp(v, 0.0f, max) : 0.0f; }

void ReadFormat(const Json& j, const char* key, AdsFormatSettings& f, const std::string& source) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_object()) {
        Engine::Log::Warning("[Ads SDK] " + source + ": \"" + key + "\" is not an object, defaults kept");
        return;
    }
    const Json& o = *it;
    Read(o, "load_latency", f.loadLatency, source);
    Read(o, "fill_rate", f.fillRate, source);
    Read(o, "revenue", f.revenue, source);
    Read(o, "revenue_series", f.revenueSeries, source);
    Read(o, "show_failure_rate", f.showFailureRate, source);
    Read(o, "duration", f.duration, source);
    Read(o, "close_after", f.closeAfter, source);
    Read(o, "reward_event", f.rewardEvent, source);
    // Values that would stall or break the SDK are brought into range, not trusted.
    f.loadLatency = Seconds(f.loadLatency, 3600.0f);
    f.duration = Seconds(f.duration, 600.0f);
    // Uses the duration already limited above, so the close button cannot be due after the
    // creative ends: with "duration" 1 and a default closeAfter of 2, closeAfter becomes 1.
    f.closeAfter = Seconds(f.closeAfter, f.duration);
    f.fillRate = Share(f.fillRate);
    f.showFailureRate = Share(f.showFailureRate);
    if (!std::isfinite(f.revenue) || f.revenue < 0) f.revenue = 0;
    for (double& r : f.revenueSeries) {
        if (!std::isfinite(r) || r < 0) r = 0;
    }
}

}  // namespace

AdsSettings AdsSettings::FromJson(const Json& j, const std::string& source) {
    AdsSettings s;
    if (!j.is_object()) {
        Engine::Log::Warning("[Ads SDK] " + source + " is not a JSON object, test defaults used");
        return s;
    }
    Read(j, "seed", s.seed, source);
    Read(j, "network_name", s.networkName, source);
    Read(j, "revenue_precision", s.revenuePrecision, source);
    Read(j, "country_code", s.countryCode, source);
    Read(j, "initialization_error", s.initializationError, source);
    ReadFormat(j, "banner", s.banner, source);
    ReadFormat(j, "interstitial", s.interstitial, source);
    ReadFormat(j, "rewarded", s.rewarded, source);
    return s;
}

AdsSettings AdsSettings::Load(const std::filesystem::path& file) {
    // No file configured is a normal case, so it gives the defaults without a warning.
    if (file.empty()) return {};
    const Prefs::ReadResult read = Prefs::AtomicFile::Read(file, Prefs::AtomicFile::STORE_MAX_BYTES);
    if (!read.ok) {
        Engine::Log::Warning("[Ads SDK] cannot read " + file.string() + " (" + read.reason + "), test defaults used");
        return {};
    }
    // The false argument turns off parse exceptions; a syntax error then shows up as a discarded
    // value, tested next.
    Json j = Json::parse(read.content, nullptr, false);
    if (j.is_discarded()) {
        Engine::Log::Warning("[Ads SDK] " + file.string() + " is not valid JSON, test defaults used");
        return {};
    }
    return FromJson(j, file.string());
}

}  // namespace Platform::Packages
