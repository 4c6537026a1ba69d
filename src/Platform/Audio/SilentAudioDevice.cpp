/*
 * Accepts sounds as a speaker output would but only notes them down, passing the master volume on
 * to the loops.
 */
#include "Platform/Audio/SilentAudioDevice.h"
#include "Platform/Audio/VolumeShare.h"

#include <algorithm>
#include <cmath>

namespace Platform::Audio {

bool SilentAudioDevice::Play(const AudioClip& clip, float volume, float pitch) {
    if (clip.Empty()) return false;
    played_.push_back({clip.Name(), VolumeShare(volume), masterVolume_, pitch});
    // The 1025th sound pushes out the first, while playCount_ keeps counting.
    if (played_.size() > MAX_RECORDED) played_.pop_front();
    ++playCount_;
    return true;
}

void SilentAudioDevice::SetMasterVolume(float volume) {
    masterVolume_ = VolumeShare(volume);
    loops_.SetMasterVolume(masterVolume_);
}

void SilentAudioDevice::Clear() {
    played_.clear();
    playCount_ = 0;
}

}  // namespace Platform::Audio
