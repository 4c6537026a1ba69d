// Easing functions: a map from the linear progress p in [0, 1] of a tween to the eased
// progress. The forms are the classic quad-to-bounce set, so curves tuned by the designers keep
// their feel. Every form gives exactly 0 at p = 0 and exactly 1 at p = 1, so a finished tween
// lands on its target. In between, the Back and Elastic forms leave [0, 1] on purpose (overshoot).
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Platform::TemplateCore {

class Ease {
public:
    enum class Type {
        Linear,
        QuadIn, QuadOut, QuadInOut,
        CubicIn, CubicOut, CubicInOut,
        QuartIn, QuartOut, QuartInOut,
        QuintIn, QuintOut, QuintInOut,
        SineIn, SineOut, SineInOut,
        CircIn, CircOut, CircInOut,
        ExpoIn, ExpoOut, ExpoInOut,
        ElasticIn, ElasticOut, ElasticInOut,
        BackIn, BackOut, BackInOut,
        BounceIn, BounceOut, BounceInOut,
    };

    static constexpr std::size_t TYPE_COUNT = static_cast<std::size_t>(Type::BounceInOut) + 1;
    static const std::array<Type, TYPE_COUNT>& AllTypes();

    // Eased progress for linear progress `p`. `p` is clamped to [0, 1]; NaN reads as 0.
    static float Interpolate(Type type, float p);

    // The enumerator's name ("BackOut"), for data files and messages.
    static std::string_view Name(Type type);
    // The type with exactly that name, or none.
    static std::optional<Type> FromName(std::string_view name);
};

}  // namespace Platform::TemplateCore
