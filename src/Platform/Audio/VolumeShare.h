// A volume or a mix share as the audio devices take it: 0 to 1, and silence for what is not a
// number (a broken preference must not blast or crash the mixer).
#pragma once

#include <algorithm>
#include <cmath>

namespace Platform::Audio {

inline float VolumeShare(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace Platform::Audio
