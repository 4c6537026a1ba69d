// Where an analytics event goes: the game's own analytics-events service, or the hub app's
// analytics stream over the measurement protocol.
#pragma once

#include <cstdint>

namespace Brio {

enum class AnalyticsTarget : std::int32_t {
    Game = 0,
    ParentApp = 1,
};

// "Game", "ParentApp", or "Unknown" for any other value.
inline const char* ToString(AnalyticsTarget target) {
    switch (target) {
        case AnalyticsTarget::Game: return "Game";
        case AnalyticsTarget::ParentApp: return "ParentApp";
    }
    return "Unknown";
}

}  // namespace Brio
