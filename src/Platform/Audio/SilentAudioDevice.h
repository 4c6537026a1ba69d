// The output of headless runs and tests: plays nothing and records each sound it was asked to
// play (clip name, volume share, master volume, pitch), the most recent MAX_RECORDED of them,
// so a long headless run does not grow without bound.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "Platform/Audio/AudioDevice.h"

namespace Platform::Audio {

struct PlayedSound {
    std::string clip;
    float volume = 1.0f;        // the share asked for
    float masterVolume = 1.0f;  // in force when it was played
    float pitch = 1.0f;
};

class SilentAudioDevice final : public AudioDevice {
public:
    static constexpr std::size_t MAX_RECORDED = 1024;

    bool Play(const AudioClip& clip, float volume, float pitch) override;
    void SetMasterVolume(float volume) override;
    float MasterVolume() const override { return masterVolume_; }
    void StopAll() override {}
    int PlayingCount() const override { return 0; }
    bool IsSilent() const override { return true; }
    // Levels and pauses are kept as a speaker output would keep them; nothing is mixed.
    LoopMixer& Loops() override { return loops_; }
    std::string Description() const override { return "silent"; }

    const std::deque<PlayedSound>& Played() const { return played_; }
    // Every sound played since construction or Clear, including those no longer recorded.
    std::size_t PlayCount() const { return playCount_; }
    void Clear();

private:
    std::deque<PlayedSound> played_;
    std::size_t playCount_ = 0;
    float masterVolume_ = 1.0f;
    LoopMixer loops_;
};

}  // namespace Platform::Audio
