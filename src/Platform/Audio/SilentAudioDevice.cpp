#include "Platform/Audio/SilentAudioDevice.h"

#include <algorithm>
#include <cmath>

namespace Platform::Audio {

namespace {
float Share(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

bool SilentAudioDevice::Play(const AudioClip& clip, float volume, float pitch) {
    if (clip.Empty()) return false;
    played_.push_back({clip.Name(), Share(volume), masterVolume_, pitch});
    if (played_.size() > MAX_RECORDED) played_.pop_front();
    ++playCount_;
    return true;
}

void SilentAudioDevice::SetMasterVolume(float volume) {
    masterVolume_ = Share(volume);
    loops_.SetMasterVolume(masterVolume_);
}

void SilentAudioDevice::Clear() {
    played_.clear();
    playCount_ = 0;
}

}  // namespace Platform::Audio
