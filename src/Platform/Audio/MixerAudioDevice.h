// Speaker output through SDL_mixer: 16-bit audio at the device's own rate and channel count,
// kChannels sounds at once (a new sound beyond that replaces the oldest). Clips are converted
// once per pitch into mixer chunks, resampled with linear interpolation, and kept until the
// device closes (at most kMaxCachedChunks; those not playing are dropped beyond that).
// Volumes are applied per mixing channel, so the master volume also reaches playing sounds.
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
    static constexpr int kChannels = 16;
    static constexpr std::size_t kMaxCachedChunks = 64;
    static constexpr int kRequestedRate = 44100;      // samples per second
    static constexpr int kBufferFrames = 1024;        // about 23 ms at 44.1 kHz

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

    int rate_;
    int outputChannels_;
    bool ownsSubsystem_;
    float masterVolume_ = 1.0f;
    std::vector<float> shares_;  // volume share of the sound on each mixing channel
    std::map<Key, Chunk> chunks_;
    bool warnedPlayFailure_ = false;
};

}  // namespace Platform::Audio
