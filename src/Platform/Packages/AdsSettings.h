// How the test-mode ads SDK behaves, read from a JSON file so tests and demos can stage no fill,
// slow loads, show failures, late or doubled rewards and a revenue drop.
//
// {"seed": 7, "network_name": "TestNetwork", "initialization_error": "",
//  "interstitial": {"load_latency": 0.5, "fill_rate": 1, "revenue": 0.012,
//                   "revenue_series": [0.02, 0.005], "show_failure_rate": 0, "duration": 5,
//                   "close_after": 3},
//  "rewarded": {..., "reward_event": "on_complete" | "after_close" | "twice" | "never"},
//  "banner": {...}}
// A missing member keeps its default; a broken file is logged and leaves all defaults.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Platform::Packages {

struct AdsFormatSettings {
    float loadLatency = 0.5f;      // seconds from a load request to its answer
    double fillRate = 1.0;         // share of loads that fill
    double revenue = 0.01;         // US dollars per paid impression after the series
    std::vector<double> revenueSeries;  // the first paid impressions, in order
    double showFailureRate = 0.0;  // share of shows that fail to display
    float duration = 5.0f;         // seconds a full-screen creative plays
    float closeAfter = 0.0f;       // seconds before the close button appears (interstitials)
    std::string rewardEvent = "on_complete";  // rewarded only
};

struct AdsSettings {
    std::uint32_t seed = 1;
    std::string networkName = "TestNetwork";
    std::string revenuePrecision = "exact";
    std::string countryCode = "US";  // what the SDK's configuration reports for the player
    // Not empty: initialisation fails with this reason and the SDK never reports itself ready.
    std::string initializationError;
    AdsFormatSettings banner{0.3f, 1.0, 0.0005, {}, 0.0, 0.0f, 0.0f, ""};
    AdsFormatSettings interstitial{0.5f, 1.0, 0.012, {}, 0.0, 5.0f, 2.0f, ""};
    AdsFormatSettings rewarded{0.5f, 1.0, 0.025, {}, 0.0, 15.0f, 0.0f, "on_complete"};

    // Defaults when `file` is empty; a file that cannot be read or parsed is logged.
    static AdsSettings Load(const std::filesystem::path& file);
    static AdsSettings FromJson(const nlohmann::json& j, const std::string& source);
};

}  // namespace Platform::Packages
