// The standard events the maker's layer reports about the game, built the same way every time:
// "bundle" first, then the event's own values.
#pragma once

#include <cstdint>
#include <string>

namespace Brio {

class GameAnalytics {
public:
    // The session heartbeat "two_min_event" {bundle, timestamp}, to Game then ParentApp.
    static void Log2MinEvent();
    // "watch_ad" {bundle, product_id, success}, to ParentApp. This game has no caller: of the
    // standard events it raises only the heartbeat; the entry point is kept for other games.
    static void LogAdsEvent(const std::string& product_id, bool success);
    // "shop_shown" {bundle, source}, to ParentApp. No caller in this game either (see above).
    static void LogShowShopEvent(const std::string& source);

    // Now as whole Unix seconds (UTC), rounded down.
    static std::int64_t NowUnixSeconds();
};

}  // namespace Brio
