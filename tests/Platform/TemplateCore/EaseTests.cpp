/*
 * Checks the easing functions from several sides that back one another up. A table fixes the value
 * of every form at five points, the exact ends and out-of-range input are tested apart, and the
 * In, Out and InOut forms of a family are compared with one another. BackOut is also worked out
 * from its formula, and the names used in data files are turned into types and back. The tests
 * share nothing but constant tables, so they can run in any order.
 */
#include "Platform/TemplateCore/Ease.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace Platform::TemplateCore {
namespace {

// The columns of kCases follow this order, so changing a sample means working out that column
// again in every row.
constexpr std::array<float, 5> kSamples = {0.2f, 0.5f, 0.7f, 0.8f, 0.95f};

// One row of the reference table: a form and its values at the five samples.
struct EaseCase {
    Ease::Type type;
    std::array<double, 5> expected;  // at kSamples, worked out in double precision
};

// Reference values of every easing form at p = 0.2, 0.5, 0.7, 0.8, 0.95. The samples reach
// both halves of every InOut form and all four arcs of BounceOut.
const EaseCase kCases[] = {
    {Ease::Type::Linear, {0.2, 0.5, 0.7, 0.8, 0.95}},
    {Ease::Type::QuadIn, {0.04, 0.25, 0.49, 0.64, 0.9025}},
    {Ease::Type::QuadOut, {0.36, 0.75, 0.91, 0.96, 0.9975}},
    {Ease::Type::QuadInOut, {0.08, 0.5, 0.82, 0.92, 0.995}},
    {Ease::Type::CubicIn, {0.008, 0.125, 0.343, 0.512, 0.857375}},
    {Ease::Type::CubicOut, {0.488, 0.875, 0.973, 0.992, 0.999875}},
    {Ease::Type::CubicInOut, {0.032, 0.5, 0.892, 0.968, 0.9995}},
    {Ease::Type::QuartIn, {0.0016, 0.0625, 0.2401, 0.4096, 0.81450625}},
    {Ease::Type::QuartOut, {0.5904, 0.9375, 0.9919, 0.9984, 0.99999375}},
    {Ease::Type::QuartInOut, {0.0128, 0.5, 0.9352, 0.9872, 0.99995}},
    {Ease::Type::QuintIn, {0.00032, 0.03125, 0.16807, 0.32768, 0.773780937}},
    {Ease::Type::QuintOut, {0.67232, 0.96875, 0.99757, 0.99968, 0.999999688}},
    {Ease::Type::QuintInOut, {0.00512, 0.5, 0.96112, 0.99488, 0.999995}},
    {Ease::Type::SineIn, {0.0489434837, 0.292893219, 0.5460095, 0.690983006, 0.921540904}},
    {Ease::Type::SineOut, {0.309016994, 0.707106781, 0.891006524, 0.951056516, 0.996917334}},
    {Ease::Type::SineInOut, {0.0954915028, 0.5, 0.793892626, 0.904508497, 0.99384417}},
    {Ease::Type::CircIn, {0.0202041029, 0.133974596, 0.285857157, 0.4, 0.6877501}},
    {Ease::Type::CircOut, {0.6, 0.866025404, 0.953939201, 0.979795897, 0.998749218}},
    {Ease::Type::CircInOut, {0.0417424305, 0.5, 0.9, 0.958257569, 0.997493719}},
    {Ease::Type::ExpoIn, {0.00390625, 0.03125, 0.125, 0.25, 0.707106781}},
    {Ease::Type::ExpoOut, {0.75, 0.96875, 0.9921875, 0.99609375, 0.998618932}},
    {Ease::Type::ExpoInOut, {0.0078125, 0.5, 0.96875, 0.9921875, 0.999023438}},
    {Ease::Type::ElasticIn, {-0.00316022263, -0.0220970869, 0.123461043, -0.146946313, 0.369462278}},
    {Ease::Type::ElasticOut, {1.14694631, 1.02209709, 1.00122214, 1.00316022, 0.998822446}},
    {Ease::Type::ElasticInOut, {0.00743012903, 0.5, 1.00965678, 0.992569871, 0.999129876}},
    {Ease::Type::BackIn, {-0.10955705, -0.375, -0.223311896, 0.0417717982, 0.708762258}},
    {Ease::Type::BackOut, {0.958228202, 1.375, 1.2157051, 1.10955705, 1.00769672}},
    {Ease::Type::BackInOut, {-0.158211303, 0.5, 1.17731695, 1.1582113, 1.01495085}},
    {Ease::Type::BounceIn, {0.0877562327, 0.28125, 0.319375, 0.6975, 0.98109375}},
    {Ease::Type::BounceOut, {0.3025, 0.71875, 0.91675, 0.912243767, 0.973}},
    {Ease::Type::BounceInOut, {0.1365, 0.5, 0.946, 0.8635, 1}},
};

TEST(EaseTest, MatchesTheReferenceFormsAtEverySample) {
    // Stops the build when a type is added without a row here.
    static_assert(std::size(kCases) == Ease::TYPE_COUNT);
    for (const EaseCase& c : kCases) {
        for (std::size_t i = 0; i < kSamples.size(); ++i) {
            // The tolerance is about 16 float steps just above 1, enough for single precision
            // rounding but not for a wrong formula. As an example, QuadInOut at 0.7 is 1 - 2 *
            // 0.3^2 = 0.82.
            EXPECT_NEAR(Ease::Interpolate(c.type, kSamples[i]), c.expected[i], 2e-6)
                << Ease::Name(c.type) << " at p = " << kSamples[i];
        }
    }
}

// The ends are compared exactly, so that an eased value starts and finishes right on its
// endpoints. Some formulas do not give that by themselves: 2^(10(p - 1)), which fits the ExpoIn
// row, is 1/1024 at p = 0.
TEST(EaseTest, EveryFormStartsAtZeroAndEndsAtOneExactly) {
    for (Ease::Type type : Ease::AllTypes()) {
        EXPECT_EQ(Ease::Interpolate(type, 0.0f), 0.0f) << Ease::Name(type);
        EXPECT_EQ(Ease::Interpolate(type, 1.0f), 1.0f) << Ease::Name(type);
        // Outside [0, 1] the progress is clamped, and NaN never leaks into a value.
        EXPECT_EQ(Ease::Interpolate(type, -0.5f), 0.0f) << Ease::Name(type);
        EXPECT_EQ(Ease::Interpolate(type, 1.5f), 1.0f) << Ease::Name(type);
        // NaN fails every comparison, so a plain check for below 0 or above 1 would let it
        // through; here it must count as 0.
        EXPECT_EQ(Ease::Interpolate(type, std::numeric_limits<float>::quiet_NaN()), 0.0f) << Ease::Name(type);
    }
}

TEST(EaseTest, BackOutIsOneMinusTheBackCoreOfTheRemainder) {
    // BackOut = 1 - (f^3 - f*sin(f*pi)) with f = 1 - p: overshoots past 1 before settling.
    for (float p = 0.05f; p < 1.0f; p += 0.05f) {
        // Summing 0.05 gathers rounding error in p, which does no harm because the reference is
        // computed from that same p.
        const double f = 1.0 - p;
        // At p = 0.5, f is 0.5 and the core is 0.125 - 0.5 = -0.375, which gives 1.375 as in the
        // table.
        const double expected = 1.0 - (f * f * f - f * std::sin(f * std::numbers::pi));
        EXPECT_NEAR(Ease::Interpolate(Ease::Type::BackOut, p), expected, 2e-6) << "p = " << p;
    }
    EXPECT_GT(Ease::Interpolate(Ease::Type::BackOut, 0.7f), 1.2f);
}

// Out(p) = 1 - In(1 - p) and InOut is In on the first half and Out on the second, each squeezed
// into half the time and half the range. Holds for every family, so a typo in one of its three
// forms shows up as a mismatch with the other two.
TEST(EaseTest, InOutAndInOutFormsOfAFamilyAgree) {
    using T = Ease::Type;
    // Each row lists In, Out, InOut, the order in which the loop unpacks it. Ten families of three
    // and Linear, which has no such forms, make up the 31 types.
    const std::array<std::array<T, 3>, 10> families = {{
        {T::QuadIn, T::QuadOut, T::QuadInOut},
        {T::CubicIn, T::CubicOut, T::CubicInOut},
        {T::QuartIn, T::QuartOut, T::QuartInOut},
        {T::QuintIn, T::QuintOut, T::QuintInOut},
        {T::SineIn, T::SineOut, T::SineInOut},
        {T::CircIn, T::CircOut, T::CircInOut},
        {T::ExpoIn, T::ExpoOut, T::ExpoInOut},
        {T::ElasticIn, T::ElasticOut, T::ElasticInOut},
        {T::BackIn, T::BackOut, T::BackInOut},
        {T::BounceIn, T::BounceOut, T::BounceInOut},
    }};
    for (const auto& [in, out, inOut] : families) {
        // The ends are left out, as they have their own test. At i = 20, p is exactly 0.5 and
        // falls to the Out half, giving 0.5 * Out(0) + 0.5 = 0.5.
        for (int i = 1; i < 40; ++i) {
            const float p = static_cast<float>(i) / 40.0f;
            // For QuadOut at 0.2 this reads 1 - In(0.8) = 1 - 0.64 = 0.36. The tolerance is wider
            // than for the table because both sides carry float error.
            EXPECT_NEAR(Ease::Interpolate(out, p), 1.0f - Ease::Interpolate(in, 1.0f - p), 1e-5)
                << Ease::Name(out) << " at p = " << p;
            // For QuadInOut at 0.8 the second branch gives 0.5 * Out(0.6) + 0.5 = 0.5 * 0.84 + 0.5
            // = 0.92.
            const float expected = p < 0.5f ? 0.5f * Ease::Interpolate(in, 2.0f * p)
                                            : 0.5f * Ease::Interpolate(out, 2.0f * p - 1.0f) + 0.5f;
            EXPECT_NEAR(Ease::Interpolate(inOut, p), expected, 1e-5) << Ease::Name(inOut) << " at p = " << p;
        }
    }
}

TEST(EaseTest, NamesRoundTripForDataFiles) {
    for (Ease::Type type : Ease::AllTypes()) {
        const auto parsed = Ease::FromName(Ease::Name(type));
        // Has to stop the test here, since reading an empty optional on the next line would be
        // undefined.
        ASSERT_TRUE(parsed.has_value()) << Ease::Name(type);
        EXPECT_EQ(*parsed, type);
    }
    EXPECT_EQ(Ease::Name(Ease::Type::CubicOut), "CubicOut");
    // Names match by exact case, and an unknown or empty name gives no value instead of a default
    // form.
    EXPECT_FALSE(Ease::FromName("cubicout").has_value());
    EXPECT_FALSE(Ease::FromName("").has_value());
}

}  // namespace
}  // namespace Platform::TemplateCore
