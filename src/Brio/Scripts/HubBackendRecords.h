// The records the game sends to the hub backend and the ad-reward registration service. Each
// serialises compactly with its members in this order; the inner records are what the plug-in
// encrypts, so the server sees exactly these names, this order and this form.
#pragma once

#include <cstdint>
#include <string>

namespace Brio {

// The outer body of every request and the shape of every answer.
struct APIRequestBodyObject {
    std::string user;
    std::string data;  // the inner record's text, encrypted

    std::string ToJson() const;
};

struct APIRequestUpdateCounterBodyObject {
    std::string ref_code;
    std::string action;
    bool on_fire = false;
    std::int32_t multiplier = 1;

    std::string ToJson() const;
};

struct APIRequestAdsInfoBodyObject {
    std::string user_id;
    std::string adUnitIdentifier;
    std::string customData;
    std::string action;
    bool on_fire = false;
    std::int32_t multiplier = 1;

    std::string ToJson() const;
};

struct APIRequestAdsRevenueBodyObject {
    std::string user_id;
    std::string ref_code;
    std::string country;
    std::string currency = "USD";
    double reward = 0;
    std::string event_id;
    bool on_fire = false;

    std::string ToJson() const;
};

}  // namespace Brio
