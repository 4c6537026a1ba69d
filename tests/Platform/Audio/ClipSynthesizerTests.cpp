// The synthesised sound list: every clip exists, is audible, stays within full scale, starts
// and ends without a click, and sounds unlike the others.
#include "Platform/Audio/ClipSynthesizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"

namespace Platform::Audio {
namespace {

// Normalised correlation of two clips over their common length: 1 for the same waveform.
double Similarity(const AudioClip& a, const AudioClip& b) {
    // The longer clip's tail is ignored, so a clip that merely continues another still counts as
    // the same.
    const std::size_t n = std::min(a.SampleCount(), b.SampleCount());
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += a.Samples()[i] * b.Samples()[i];
        aa += a.Samples()[i] * a.Samples()[i];
        bb += b.Samples()[i] * b.Samples()[i];
    }
    // Dividing by both energies removes loudness, and the absolute value makes an inverted copy
    // count as the same: {1, 0} against {-2, 0} gives 2 / sqrt(1 x 4) = 1. A silent or empty clip
    // gives 0 instead of a division by zero.
    return aa > 0 && bb > 0 ? std::fabs(ab) / std::sqrt(aa * bb) : 0.0;
}

TEST(ClipSynthesizerTest, EveryGameSoundIsShortAudibleAndWithinFullScale) {
    Engine::World world;
    // The order is compared too, so adding, removing or moving a sound means changing this list.
    ASSERT_EQ(ClipSynthesizer::Names(),
              (std::vector<std::string>{"buttonSound", "saved", "drown", "coin", "complete", "failed", "draw", "sink", "timerWarning",
                                        "purchase", "refused"}));
    for (const std::string& name : ClipSynthesizer::Names()) {
        const std::optional<AudioClip> clip = ClipSynthesizer::Make(name);
        ASSERT_TRUE(clip.has_value()) << name;
        EXPECT_EQ(clip->Name(), name);
        EXPECT_EQ(clip->SampleRate(), AudioClip::DEFAULT_SAMPLE_RATE);
        EXPECT_GT(clip->LengthSeconds(), 0.03f) << name;
        EXPECT_LT(clip->LengthSeconds(), 1.2f) << name << " is too long for a game cue";

        float peak = 0;
        for (float s : clip->Samples()) {
            // This has to come before the peak is taken: std::max(peak, NaN) returns peak, so a
            // NaN would pass the range checks unnoticed.
            ASSERT_TRUE(std::isfinite(s)) << name;
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_LE(peak, 1.0f) << name;
        EXPECT_GT(peak, 0.5f) << name << " would be barely audible";
        // Playback goes from silence to the first sample and from the last back to silence, so a
        // large value at either end would be heard as a jump.
        EXPECT_LT(std::fabs(clip->Samples().front()), 0.01f) << name << " starts with a click";
        EXPECT_LT(std::fabs(clip->Samples().back()), 0.01f) << name << " ends with a click";
    }
}

TEST(ClipSynthesizerTest, ClipsAreDistinctAndTheSameEveryRun) {
    Engine::World world;
    std::map<std::string, AudioClip> clips;
    for (const std::string& name : ClipSynthesizer::Names()) clips.emplace(name, *ClipSynthesizer::Make(name));
    for (const auto& [a, clipA] : clips) {
        for (const auto& [b, clipB] : clips) {
            // Comparing the names visits each pair once and leaves out a clip against itself,
            // which would score 1.
            if (a < b) {
                EXPECT_LT(Similarity(clipA, clipB), 0.5) << a << " sounds like " << b;
            }
        }
    }
    const AudioClip again = *ClipSynthesizer::Make("coin");
    // The samples must be equal bit for bit, so the synthesis may not depend on the time or on an
    // unseeded random source.
    EXPECT_EQ(again.Samples(), clips.at("coin").Samples());
    EXPECT_NE(again.Id(), clips.at("coin").Id()) << "each made clip is its own for output caches";
}

TEST(ClipSynthesizerTest, OtherSampleRatesKeepTheDurationAndUnknownNamesGiveNothing) {
    Engine::World world;
    const AudioClip at44 = *ClipSynthesizer::Make("drown");
    const AudioClip at22 = *ClipSynthesizer::Make("drown", 22050);
    EXPECT_EQ(at22.SampleRate(), 22050);
    // The lengths may differ slightly because a clip holds a whole number of samples; one sample
    // at 22050 Hz lasts about 0.05 ms, well inside the 1 ms allowed.
    EXPECT_NEAR(at22.LengthSeconds(), at44.LengthSeconds(), 1e-3f);
    EXPECT_FALSE(ClipSynthesizer::Make("Coin").has_value()) << "names are exact";
    EXPECT_FALSE(ClipSynthesizer::Make("").has_value());
}

TEST(AudioClipTest, SamplesAreKeptWithinFullScaleAndBadRatesReplaced) {
    Engine::World world;
    Engine::LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const AudioClip clip("odd", {2.0f, -3.0f, nan, 0.5f}, 0);
    // Values beyond full scale are clamped to the nearer limit, so 2 becomes 1 and -3 becomes -1.
    // NaN has no nearer limit and becomes silence, and 0.5 passes unchanged.
    EXPECT_EQ(clip.Samples(), (std::vector<float>{1.0f, -1.0f, 0.0f, 0.5f}));
    EXPECT_EQ(clip.SampleRate(), AudioClip::DEFAULT_SAMPLE_RATE);
    EXPECT_TRUE(log.Contains("[Audio] Clip \"odd\" has no valid sample rate; using 44100 Hz."));

    const AudioClip empty("none", {});
    EXPECT_TRUE(empty.Empty());
    // An empty clip gets the id 0 even though it has a name.
    EXPECT_EQ(empty.Id(), 0u);
    EXPECT_TRUE(AudioClip().Empty());
}


// The largest step between neighbouring samples of a loop, and the step where it wraps round.
struct LoopSteps {
    float largestInside = 0;
    float atTheSeam = 0;
};
// The samples must not be empty, since front and back are read without a check. For {0, 0.3, 0.1}
// the largest inside step is 0.3 and the seam, from 0.1 back to 0, is 0.1.
LoopSteps StepsOf(const std::vector<float>& s) {
    LoopSteps steps;
    for (std::size_t i = 1; i < s.size(); ++i) steps.largestInside = std::max(steps.largestInside, std::fabs(s[i] - s[i - 1]));
    steps.atTheSeam = std::fabs(s.front() - s.back());
    return steps;
}

TEST(ClipSynthesizerTest, TheLoopsRepeatWithoutASeamAndAreNeverSilent) {
    Engine::World world;
    ASSERT_EQ(ClipSynthesizer::LoopNames(), (std::vector<std::string>{"music", "ambience"}));
    for (const std::string& name : ClipSynthesizer::LoopNames()) {
        SCOPED_TRACE(name);
        const std::optional<AudioClip> loop = ClipSynthesizer::MakeLoop(name);
        ASSERT_TRUE(loop.has_value());
        EXPECT_GT(loop->LengthSeconds(), 10.0f) << "long enough not to weary";
        const std::vector<float>& s = loop->Samples();
        const LoopSteps steps = StepsOf(s);
        // The seam is a step like any other: no larger than the loop's own largest, and small
        // beside full scale (a click is a jump of a good share of it).
        EXPECT_LE(steps.atTheSeam, steps.largestInside);
        // The comparison above would also pass for a loop with a large jump inside it, so the seam
        // has a fixed limit as well.
        EXPECT_LT(steps.atTheSeam, 0.1f);
        // Every 100 ms of the loop carries sound, and the peak leaves room for the effects.
        const std::size_t window = static_cast<std::size_t>(loop->SampleRate() / 10);
        float peak = 0;
        // The windows follow one another without overlap, 4410 samples each at 44100 Hz. A
        // remainder shorter than a window is not measured.
        for (std::size_t at = 0; at + window <= s.size(); at += window) {
            double energy = 0;
            for (std::size_t i = at; i < at + window; ++i) energy += s[i] * s[i];
            // The root mean square is used because a single stray peak could hide an otherwise
            // silent window.
            EXPECT_GT(std::sqrt(energy / static_cast<double>(window)), 0.01) << "silent at " << at;
        }
        for (float v : s) peak = std::max(peak, std::fabs(v));
        // The mixer's headroom test counts on a peak of about 0.8 for each loop: at levels 0.26
        // and 0.18 the two together stay near 0.35. Louder loops would break that sum.
        EXPECT_LE(peak, 0.81f);
        EXPECT_GT(peak, 0.5f);
    }
    // The limit is tighter than the 0.5 allowed between effects.
    EXPECT_LT(Similarity(*ClipSynthesizer::MakeLoop("music"), *ClipSynthesizer::MakeLoop("ambience")), 0.3);
    EXPECT_FALSE(ClipSynthesizer::MakeLoop("Music").has_value());
}

}  // namespace
}  // namespace Platform::Audio
