// When interstitials are offered: only where a screen asks, or also on a schedule after the
// previous one closed and when the app comes back to the foreground.
#pragma once

#include <cstdint>

namespace Brio {

enum class InterstitialLogicType : std::int32_t {
    OnLevelStart = 0,
    ScheduledWithDelay = 1,
};

}  // namespace Brio
