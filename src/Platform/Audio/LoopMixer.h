// The two endless tracks under the effects: the music and the sea's ambience. Each is a loop
// clip made to repeat seamlessly, with a level that glides (never jumps) towards its target, so
// nothing clicks when a track starts, stops, pauses or follows the volume. Pausing fades both
// tracks out and holds their place; resuming fades them back in from there.
//
// The output device pulls mixed frames on its audio thread (MixInto) while the game sets levels
// on the main thread, so every member is behind one mutex.
#pragma once

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Audio/AudioClip.h"

namespace Platform::Audio {

enum class LoopTrack { Music = 0, Ambience = 1 };

class LoopMixer {
public:
    static constexpr float FADE_SECONDS = 0.6f;  // from silence to full level, and back

    explicit LoopMixer(int outputRate = AudioClip::DEFAULT_SAMPLE_RATE);

    // Installs the loop of `track` (resampled to the output's rate); it keeps its level and
    // starts from its first sample. An empty clip keeps the track silent but still tracks levels.
    void SetClip(LoopTrack track, const AudioClip& clip);
    // The level the track glides to: a share in [0, 1] of the master volume.
    void SetLevel(LoopTrack track, float level);
    void SetMasterVolume(float volume);
    void SetPaused(bool paused);

    std::string ClipName(LoopTrack track) const;
    float TargetLevel(LoopTrack track) const;
    // The gain applied right now (level x master, on its way to the target).
    float CurrentGain(LoopTrack track) const;
    bool IsPaused() const;
    int OutputRate() const { return rate_; }

    // Adds `frames` frames of both tracks to `out` (interleaved, `channels` per frame).
    void MixInto(float* out, int frames, int channels);

private:
    struct Track {
        std::string name;
        std::vector<float> samples;  // at the output's rate
        std::size_t position = 0;
        float level = 0.0f;          // target share
        float gain = 0.0f;           // applied now
    };
    float TargetGain(const Track& t) const;

    mutable std::mutex mutex_;
    int rate_;
    float master_ = 1.0f;
    bool paused_ = false;
    std::array<Track, 2> tracks_;
};

}  // namespace Platform::Audio
