// The test SDK's description of a loaded or shown advertisement, its errors and its rewards.
#pragma once

#include <string>

namespace Platform::Packages {

struct AdsAdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;  // "BANNER", "INTER", "REWARDED"
    std::string networkName;
    double revenue = 0;  // US dollars; -1 until the impression is paid
    std::string revenuePrecision;  // "exact", "estimated", "publisher_defined", "undefined"
    std::string placement;
};

struct AdsError {
    int code = 0;  // 204 no fill, -23 show failed, -24 not ready
    std::string message;
};

struct AdsReward {
    std::string label;
    int amount = 0;
};

}  // namespace Platform::Packages
