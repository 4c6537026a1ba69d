/*
 * Keeps keyframes in time order and reads values between them. The constructor sets the rule the
 * rest leans on: it drops keys that are not finite, flattens bad tangents and sorts, and Evaluate
 * needs that order for its binary search. The factories build through it too; SmoothThrough then
 * fills in tangents on the sorted keys without touching their times.
 */
#include "Platform/TemplateCore/TweenCurve.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Log.h"

namespace Platform::TemplateCore {

TweenCurve::TweenCurve(std::vector<Keyframe> keys, Interpolation interpolation) : interpolation_(interpolation) {
    const auto bad = std::remove_if(keys.begin(), keys.end(), [](const Keyframe& k) {
        return !std::isfinite(k.time) || !std::isfinite(k.value);
    });
    if (bad != keys.end()) {
        Engine::Log::Warning("[Tween] Curve keys without a finite time or value were dropped.");
        keys.erase(bad, keys.end());
    }
    // A non-finite tangent would poison every value of its segment; read it as flat.
    for (Keyframe& k : keys) {
        if (!std::isfinite(k.inTangent)) k.inTangent = 0;
        if (!std::isfinite(k.outTangent)) k.outTangent = 0;
    }
    // Stable, so keys that share a time keep the caller's order and a jump runs from the first of
    // them to the last.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    keys_ = std::move(keys);
}

TweenCurve TweenCurve::Linear01() {
    return TweenCurve({{0, 0, 1, 1}, {1, 1, 1, 1}}, Interpolation::Linear);
}

TweenCurve TweenCurve::EaseInOut01() {
    return TweenCurve({{0, 0, 0, 0}, {1, 1, 0, 0}}, Interpolation::Smooth);
}

TweenCurve TweenCurve::SmoothThrough(const std::vector<std::pair<float, float>>& points) {
    std::vector<Keyframe> keys;
    keys.reserve(points.size());
    for (const auto& [t, v] : points) keys.push_back({t, v, 0, 0});
    TweenCurve curve(std::move(keys), Interpolation::Smooth);
    std::vector<Keyframe>& k = curve.keys_;
    const std::size_t n = k.size();
    auto slope = [&](std::size_t a, std::size_t b) {
        const float dt = k[b].time - k[a].time;
        return dt > 0 ? (k[b].value - k[a].value) / dt : 0.0f;
    };
    // Inner keys take the slope between their two neighbours, end keys that of their only segment:
    // (0, 0), (1, 2), (3, 3) give 2, 1 and 0.5. A single key stays flat.
    for (std::size_t i = 0; i < n && n > 1; ++i) {
        const float s = i == 0 ? slope(0, 1) : i + 1 == n ? slope(n - 2, n - 1) : slope(i - 1, i + 1);
        k[i].inTangent = k[i].outTangent = s;
    }
    return curve;
}

float TweenCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    // NaN compares false with everything, so without this test it would pass both range checks and
    // send the search to end().
    if (std::isnan(time) || time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;

    // First key strictly after `time`; the segment is [next - 1, next].
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                       [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float span = b.time - a.time;
    if (!(span > 0)) return b.value;  // two keys at one time: a step
    const float s = (time - a.time) / span;

    if (interpolation_ == Interpolation::Linear) return a.value + (b.value - a.value) * s;

    // Tangents are per unit of time while s runs from 0 to 1, hence the factor span below. For
    // EaseInOut01 at time 0.25, h01 is 0.15625 and so is the result.
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace Platform::TemplateCore
