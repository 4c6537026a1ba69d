/*
 * Turns linear tween progress into eased progress and maps easing types to names and back.
 * Interpolate handles the ends and NaN itself, then passes progress strictly between 0 and 1 to
 * one large switch that computes in double precision. The name table serves both lookups and also
 * supplies the list of all types. Nothing here changes after its first use.
 */
#include "Platform/TemplateCore/Ease.h"

#include <cmath>
#include <numbers>

namespace Platform::TemplateCore {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double HALF_PI = std::numbers::pi / 2.0;

// Four parabolas joined where they reach 1, at p = 4/11, 8/11 and 9/10, with the last ending at 1.
// Between the joins the curve dips, for example to 0.7 at p = 6/11. The coefficients belong
// together: changing one opens a jump at a join.
double BounceOut(double p) {
    if (p < 4.0 / 11.0) return (121.0 * p * p) / 16.0;
    if (p < 8.0 / 11.0) return (363.0 / 40.0 * p * p) - (99.0 / 10.0 * p) + 17.0 / 5.0;
    if (p < 9.0 / 10.0) return (4356.0 / 361.0 * p * p) - (35442.0 / 1805.0 * p) + 16061.0 / 1805.0;
    return (54.0 / 5.0 * p * p) - (513.0 / 25.0 * p) + 268.0 / 25.0;
}

// The Out curve turned by half a turn about (0.5, 0.5), so the small bounces come first.
double BounceIn(double p) { return 1.0 - BounceOut(1.0 - p); }

// The Back curve's core f^3 - f*sin(f*pi), shared by its three forms.
double BackCore(double f) { return f * f * f - f * std::sin(f * PI); }

// Expects p inside (0, 1), as Interpolate ensures. The InOut forms squeeze the In shape into the
// first half and the Out shape into the second, and both halves give 0.5 at p = 0.5.
double Evaluate(Ease::Type type, double p) {
    using T = Ease::Type;
    switch (type) {
        case T::Linear: return p;

        case T::QuadIn: return p * p;
        case T::QuadOut: return -(p * (p - 2.0));
        // At p = 0.5 the second branch gives -0.5 + 2 - 1 = 0.5, which meets the first branch.
        case T::QuadInOut: return p < 0.5 ? 2.0 * p * p : (-2.0 * p * p) + (4.0 * p) - 1.0;

        case T::CubicIn: return p * p * p;
        case T::CubicOut: { const double f = p - 1.0; return f * f * f + 1.0; }
        case T::CubicInOut: {
            if (p < 0.5) return 4.0 * p * p * p;
            // f runs from -1 to 0 over the second half. At p = 0.75 it is -0.5, giving 0.5 *
            // -0.125 + 1 = 0.9375.
            const double f = 2.0 * p - 2.0;
            return 0.5 * f * f * f + 1.0;
        }

        case T::QuartIn: return p * p * p * p;
        // An even power loses the sign of f, so one factor is written as 1 - p to keep the term
        // negative: p = 0.5 gives 1 - 0.0625 = 0.9375.
        case T::QuartOut: { const double f = p - 1.0; return f * f * f * (1.0 - p) + 1.0; }
        case T::QuartInOut: {
            if (p < 0.5) return 8.0 * p * p * p * p;
            const double f = p - 1.0;
            return -8.0 * f * f * f * f + 1.0;
        }

        case T::QuintIn: return p * p * p * p * p;
        case T::QuintOut: { const double f = p - 1.0; return f * f * f * f * f + 1.0; }
        case T::QuintInOut: {
            if (p < 0.5) return 16.0 * p * p * p * p * p;
            const double f = 2.0 * p - 2.0;
            return 0.5 * f * f * f * f * f + 1.0;
        }

        case T::SineIn: return std::sin((p - 1.0) * HALF_PI) + 1.0;
        case T::SineOut: return std::sin(p * HALF_PI);
        case T::SineInOut: return 0.5 * (1.0 - std::cos(p * PI));

        case T::CircIn: return 1.0 - std::sqrt(1.0 - p * p);
        case T::CircOut: return std::sqrt((2.0 - p) * p);
        case T::CircInOut:
            if (p < 0.5) return 0.5 * (1.0 - std::sqrt(1.0 - 4.0 * p * p));
            return 0.5 * (std::sqrt(-(2.0 * p - 3.0) * (2.0 * p - 1.0)) + 1.0);

        // The power alone would give 2^-10, about 0.001, at p = 0, hence the separate case for the
        // end.
        case T::ExpoIn: return p == 0.0 ? p : std::pow(2.0, 10.0 * (p - 1.0));
        case T::ExpoOut: return p == 1.0 ? p : 1.0 - std::pow(2.0, -10.0 * p);
        case T::ExpoInOut:
            if (p == 0.0 || p == 1.0) return p;
            if (p < 0.5) return 0.5 * std::pow(2.0, 20.0 * p - 10.0);
            return -0.5 * std::pow(2.0, -20.0 * p + 10.0) + 1.0;

        // A sine of 13 quarter turns under a growing exponential. At p = 1 the sine is at its peak
        // of 1 and so is the exponential.
        case T::ElasticIn: return std::sin(13.0 * HALF_PI * p) * std::pow(2.0, 10.0 * (p - 1.0));
        case T::ElasticOut: return std::sin(-13.0 * HALF_PI * (p + 1.0)) * std::pow(2.0, -10.0 * p) + 1.0;
        case T::ElasticInOut:
            if (p < 0.5) return 0.5 * std::sin(13.0 * HALF_PI * (2.0 * p)) * std::pow(2.0, 10.0 * (2.0 * p - 1.0));
            return 0.5 * (std::sin(-13.0 * HALF_PI * ((2.0 * p - 1.0) + 1.0)) * std::pow(2.0, -10.0 * (2.0 * p - 1.0)) + 2.0);

        // Goes below 0 before it rises: at p = 0.5 the core is 0.125 - 0.5 = -0.375. BackOut
        // mirrors this and reaches 1.375 there.
        case T::BackIn: return BackCore(p);
        case T::BackOut: return 1.0 - BackCore(1.0 - p);
        case T::BackInOut:
            if (p < 0.5) return 0.5 * BackCore(2.0 * p);
            return 0.5 * (1.0 - BackCore(1.0 - (2.0 * p - 1.0))) + 0.5;

        case T::BounceIn: return BounceIn(p);
        case T::BounceOut: return BounceOut(p);
        case T::BounceInOut: return p < 0.5 ? 0.5 * BounceIn(p * 2.0) : 0.5 * BounceOut(p * 2.0 - 1.0) + 0.5;
    }
    // Reached only by a value outside the enumeration, which then behaves as Linear.
    return p;
}

struct NamedType {
    Ease::Type type;
    std::string_view name;
};

// The names are matched exactly by FromName, so renaming one breaks data that refers to it.
constexpr NamedType NAMES[] = {
    {Ease::Type::Linear, "Linear"},
    {Ease::Type::QuadIn, "QuadIn"},       {Ease::Type::QuadOut, "QuadOut"},       {Ease::Type::QuadInOut, "QuadInOut"},
    {Ease::Type::CubicIn, "CubicIn"},     {Ease::Type::CubicOut, "CubicOut"},     {Ease::Type::CubicInOut, "CubicInOut"},
    {Ease::Type::QuartIn, "QuartIn"},     {Ease::Type::QuartOut, "QuartOut"},     {Ease::Type::QuartInOut, "QuartInOut"},
    {Ease::Type::QuintIn, "QuintIn"},     {Ease::Type::QuintOut, "QuintOut"},     {Ease::Type::QuintInOut, "QuintInOut"},
    {Ease::Type::SineIn, "SineIn"},       {Ease::Type::SineOut, "SineOut"},       {Ease::Type::SineInOut, "SineInOut"},
    {Ease::Type::CircIn, "CircIn"},       {Ease::Type::CircOut, "CircOut"},       {Ease::Type::CircInOut, "CircInOut"},
    {Ease::Type::ExpoIn, "ExpoIn"},       {Ease::Type::ExpoOut, "ExpoOut"},       {Ease::Type::ExpoInOut, "ExpoInOut"},
    {Ease::Type::ElasticIn, "ElasticIn"}, {Ease::Type::ElasticOut, "ElasticOut"}, {Ease::Type::ElasticInOut, "ElasticInOut"},
    {Ease::Type::BackIn, "BackIn"},       {Ease::Type::BackOut, "BackOut"},       {Ease::Type::BackInOut, "BackInOut"},
    {Ease::Type::BounceIn, "BounceIn"},   {Ease::Type::BounceOut, "BounceOut"},   {Ease::Type::BounceInOut, "BounceInOut"},
};
// Compares the number of rows only; a repeated type would still compile, so each enumerator must
// be given its own row.
static_assert(std::size(NAMES) == Ease::TYPE_COUNT, "every easing needs a name");

}  // namespace

const std::array<Ease::Type, Ease::TYPE_COUNT>& Ease::AllTypes() {
    static const std::array<Type, TYPE_COUNT> all = [] {
        std::array<Type, TYPE_COUNT> a{};
        for (std::size_t i = 0; i < TYPE_COUNT; ++i) a[i] = NAMES[i].type;
        return a;
    }();
    return all;
}

float Ease::Interpolate(Type type, float p) {
    // The formulas meet 0 and 1 at the ends only up to rounding (Bounce, Elastic); pin the ends
    // so a completed tween sets its target value exactly.
    if (!(p > 0.0f)) return 0.0f;
    // With the test above, this leaves Evaluate values for which its square roots stay real.
    if (p >= 1.0f) return 1.0f;
    return static_cast<float>(Evaluate(type, static_cast<double>(p)));
}

std::string_view Ease::Name(Type type) {
    for (const NamedType& n : NAMES)
        if (n.type == type) return n.name;
    // Matches the fallback of Evaluate for a value outside the enumeration.
    return "Linear";
}

// Case matters: "BackOut" is found, "backout" gives nullopt and the caller chooses what to do.
std::optional<Ease::Type> Ease::FromName(std::string_view name) {
    for (const NamedType& n : NAMES)
        if (n.name == name) return n.type;
    return std::nullopt;
}

}  // namespace Platform::TemplateCore
