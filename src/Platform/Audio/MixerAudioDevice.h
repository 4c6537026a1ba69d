// Speaker output through SDL_mixer: 16-bit audio at the device's own rate and channel count,
// CHANNELS sounds at once (a new sound beyond that replaces the oldest). Clips are converted
// once per pitch into mixer chunks, resampled with linear interpolation, and kept until the
// device closes (at most MAX_CACHED_CHUNKS; those not playing are dropped beyond that).
// Volumes are applied per mixing channel, so the master volume also reaches playing sounds.
// The music and ambience loops are mixed under the channels through SDL_mixer's music hook.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Audio/AudioDevice.h"

struct Mix_Chunk;  // SDL_mixer's sound chunk, kept out of this header

namespace Platform::Audio {

class MixerAudioDevice final : public AudioDevice {
public:
    static constexpr int CHANNELS = 16;
    static constexpr std::size_t MAX_CACHED_CHUNKS = 64;
    static constexpr int REQUESTED_RATE = 44100;      // samples per second
    static constexpr int BUFFER_FRAMES = 1024;        // about 23 ms at 44.1 kHz
    static constexpr int EXIT_FADE_MILLISECONDS = 400;  // the most closing waits for the loops to fade

    // Opens the default output, or the SDL audio driver named `driver` when given (the
    // "dummy" driver plays into nothing, for tests). Null when it fails; `error` says why.
    static std::unique_ptr<MixerAudioDevice> Open(std::string& error, const char* driver = nullptr);
    ~MixerAudioDevice() override;
    MixerAudioDevice(const MixerAudioDevice&) = delete;
    MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

    bool Play(const AudioClip& clip, float volume, float pitch) override;
    void SetMasterVolume(float volume) override;
    float MasterVolume() const override { return masterVolume_; }
    void StopAll() override;
    int PlayingCount() const override;
    bool IsSilent() const override { return false; }
    LoopMixer& Loops() override { return *loops_; }
    std::string Description() const override;

    int SampleRate() const { return rate_; }
    int OutputChannels() const { return outputChannels_; }
    std::size_t CachedChunkCount() const { return chunks_.size(); }

private:
    struct Chunk {
        std::vector<std::int16_t> pcm;  // interleaved frames
        Mix_Chunk* chunk = nullptr;
    };
    using Key = std::pair<std::uint64_t, int>;  // clip id, pitch in thousandths

    MixerAudioDevice(int rate, int outputChannels, bool ownsSubsystem);
    Chunk* ChunkFor(const AudioClip& clip, float pitch);
    void DropIdleChunks();
    int FreeChannel();
    int MixerVolume(float share) const;
    static void MixLoops(void* device, std::uint8_t* stream, int bytes);

    int rate_;
    int outputChannels_;
    bool ownsSubsystem_;
    float masterVolume_ = 1.0f;
    std::vector<float> shares_;  // volume share of the sound on each mixing channel
    std::map<Key, Chunk> chunks_;
    std::unique_ptr<LoopMixer> loops_;
    std::vector<float> loopBuffer_;  // the audio thread's scratch for one hook call
    bool warnedPlayFailure_ = false;
};

}  // namespace Platform::Audio
