// An animation curve drawn by a designer: keyframes (time, value) joined linearly or smoothly.
// Used as a custom easing: the tween feeds its linear progress in [0, 1] as the time and applies
// the curve's value, so a curve may overshoot or come back.
#pragma once

#include <utility>
#include <vector>

namespace Platform::TemplateCore {

class TweenCurve {
public:
    enum class Interpolation {
        Linear,  // straight segments between keys; tangents are ignored
        Smooth,  // cubic Hermite segments using each key's tangents (value per unit of time)
    };

    struct Keyframe {
        float time = 0;
        float value = 0;
        float inTangent = 0;   // slope arriving at the key
        float outTangent = 0;  // slope leaving the key
    };

    // An empty curve evaluates to 0 everywhere.
    TweenCurve() = default;
    // Keys may come in any order; keys with a non-finite time or value are dropped with a warning.
    TweenCurve(std::vector<Keyframe> keys, Interpolation interpolation);

    // The straight line from (0, 0) to (1, 1).
    static TweenCurve Linear01();
    // From (0, 0) to (1, 1), flat at both ends: slow start, slow finish.
    static TweenCurve EaseInOut01();
    // A smooth curve through `points` (time, value) whose tangents follow the neighbouring keys
    // (flat would make every key a pause).
    static TweenCurve SmoothThrough(const std::vector<std::pair<float, float>>& points);

    // Value at `time`; before the first key the first value, after the last key the last value.
    float Evaluate(float time) const;

    bool Empty() const { return keys_.empty(); }
    const std::vector<Keyframe>& Keys() const { return keys_; }
    Interpolation GetInterpolation() const { return interpolation_; }

private:
    std::vector<Keyframe> keys_;
    Interpolation interpolation_ = Interpolation::Smooth;
};

}  // namespace Platform::TemplateCore
