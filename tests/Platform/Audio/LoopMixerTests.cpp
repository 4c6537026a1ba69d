// The loops under the effects: they fade in and out instead of jumping, wrap round without a
// seam, hold their place through a pause, and follow the master volume smoothly.
#include "Platform/Audio/LoopMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/Audio/ClipSynthesizer.h"

namespace Platform::Audio {
namespace {

constexpr int RATE = 8000;  // small buffers, same behaviour

// A tone of whole cycles, so it repeats seamlessly as a loop clip must.
AudioClip Tone(int samples, int cycles, float amplitude = 0.8f) {
    std::vector<float> s(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) s[static_cast<std::size_t>(i)] = amplitude * std::sin(6.2831853f * cycles * i / samples);
    return AudioClip("tone", std::move(s), RATE);
}

// Mono output of `frames` frames.
std::vector<float> Mix(LoopMixer& mixer, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames), 0.0f);
    mixer.MixInto(out.data(), frames, 1);
    return out;
}

float LargestStep(const std::vector<float>& s, float before = 0.0f) {
    float largest = std::fabs(s.front() - before);
    for (std::size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::fabs(s[i] - s[i - 1]));
    return largest;
}

float Peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

TEST(LoopMixer, ATrackFadesInFromSilenceAndWrapsWithoutASeam) {
    LoopMixer mixer(RATE);
    const AudioClip tone = Tone(800, 20);  // 0.1 s loop
    mixer.SetClip(LoopTrack::Music, tone);
    mixer.SetLevel(LoopTrack::Music, 0.5f);
    const std::vector<float> first = Mix(mixer, RATE * 2);  // 2 s: twenty wraps and the fade
    EXPECT_LT(std::fabs(first.front()), 1e-3f) << "starts from silence";
    // The tone's own largest step at full fade is 0.5 x its amplitude's step; no frame jumps more.
    const float ownStep = 0.5f * 0.8f * 6.2831853f * 20.0f / 800.0f;
    EXPECT_LE(LargestStep(first), ownStep * 1.01f) << "no click at the start or at a wrap";
    EXPECT_NEAR(mixer.CurrentGain(LoopTrack::Music), 0.5f, 1e-6f);
    // Halfway through the fade the gain is half way.
    LoopMixer again(RATE);
    again.SetClip(LoopTrack::Music, tone);
    again.SetLevel(LoopTrack::Music, 1.0f);
    Mix(again, static_cast<int>(LoopMixer::FADE_SECONDS * RATE / 2));
    EXPECT_NEAR(again.CurrentGain(LoopTrack::Music), 0.5f, 0.01f);
}

TEST(LoopMixer, PauseFadesOutHoldsThePlaceAndResumesFromIt) {
    LoopMixer mixer(RATE);
    std::vector<float> ramp(4000);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.5f * std::sin(6.2831853f * 10.0f * static_cast<float>(i) / 4000.0f);
    mixer.SetClip(LoopTrack::Ambience, AudioClip("sea", ramp, RATE));
    mixer.SetLevel(LoopTrack::Ambience, 1.0f);
    Mix(mixer, RATE);  // faded in, playing
    mixer.SetPaused(true);
    const std::vector<float> fading = Mix(mixer, static_cast<int>(LoopMixer::FADE_SECONDS * RATE) + 10);
    EXPECT_LE(LargestStep(fading), 0.5f * 6.2831853f * 10.0f / 4000.0f * 1.01f + 1.0f / (LoopMixer::FADE_SECONDS * RATE))
        << "the pause fades rather than cuts";
    EXPECT_EQ(mixer.CurrentGain(LoopTrack::Ambience), 0.0f);
    EXPECT_EQ(Peak(Mix(mixer, RATE)), 0.0f) << "silent while paused";
    mixer.SetPaused(false);
    const std::vector<float> back = Mix(mixer, RATE);
    EXPECT_LT(std::fabs(back.front()), 1e-3f) << "resumes from silence";
    EXPECT_GT(Peak(back), 0.45f);
}

TEST(LoopMixer, TheMasterVolumeAndTheLevelsGlideAndAnEmptyTrackOnlyKeepsItsLevel) {
    LoopMixer mixer(RATE);
    mixer.SetClip(LoopTrack::Music, Tone(800, 20));
    mixer.SetLevel(LoopTrack::Music, 0.3f);
    Mix(mixer, RATE);
    mixer.SetMasterVolume(0.0f);  // the sound toggle off
    const std::vector<float> off = Mix(mixer, RATE);
    EXPECT_LE(LargestStep(off), 0.3f * 0.8f * 6.2831853f * 20.0f / 800.0f * 1.01f) << "the toggle fades the music";
    EXPECT_EQ(mixer.CurrentGain(LoopTrack::Music), 0.0f);
    EXPECT_FLOAT_EQ(mixer.TargetLevel(LoopTrack::Music), 0.3f) << "the level is kept for when the sound comes back";
    mixer.SetMasterVolume(1.0f);
    Mix(mixer, RATE);
    EXPECT_NEAR(mixer.CurrentGain(LoopTrack::Music), 0.3f, 1e-6f);

    mixer.SetClip(LoopTrack::Ambience, AudioClip("ambience", {}));
    mixer.SetLevel(LoopTrack::Ambience, 0.2f);
    EXPECT_EQ(Peak(Mix(mixer, 10)) <= 0.3f * 0.8f + 1e-6f, true) << "only the music sounds";
    EXPECT_EQ(mixer.ClipName(LoopTrack::Ambience), "ambience");
    EXPECT_FLOAT_EQ(mixer.CurrentGain(LoopTrack::Ambience), 0.2f);
}

TEST(LoopMixer, TheGamesLoopsMixedUnderFullScaleEffectsLeaveHeadroom) {
    // Music and sea at their game levels (BackgroundAudio's), at the output's rate, never reach full scale between
    // them: an effect at its peak on top still has room.
    LoopMixer mixer(44100);
    mixer.SetClip(LoopTrack::Music, *ClipSynthesizer::MakeLoop("music"));
    mixer.SetClip(LoopTrack::Ambience, *ClipSynthesizer::MakeLoop("ambience"));
    mixer.SetLevel(LoopTrack::Music, 0.26f);
    mixer.SetLevel(LoopTrack::Ambience, 0.18f);
    std::vector<float> out(44100 * 2 * 4, 0.0f);  // four seconds, stereo
    mixer.MixInto(out.data(), 44100 * 4, 2);
    EXPECT_LT(Peak(out), 0.26f * 0.8f + 0.18f * 0.8f + 1e-4f);
    EXPECT_GT(Peak(out), 0.2f);
    EXPECT_EQ(out[0], out[1]) << "both channels carry the loops alike";
}

}  // namespace
}  // namespace Platform::Audio
