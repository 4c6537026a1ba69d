#include "Platform/Audio/LoopMixer.h"
#include "Platform/Audio/VolumeShare.h"

#include <algorithm>
#include <cmath>

namespace Platform::Audio {

namespace {

// The loop at `rate`, by linear interpolation that wraps round the loop's end, so the resampled
// loop joins as smoothly as the original.
std::vector<float> Resampled(const AudioClip& clip, int rate) {
    const std::vector<float>& in = clip.Samples();
    if (in.empty() || clip.SampleRate() == rate) return in;
    const double step = static_cast<double>(clip.SampleRate()) / rate;
    const auto frames = static_cast<std::size_t>(std::llround(static_cast<double>(in.size()) / step));
    std::vector<float> out(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        const double pos = static_cast<double>(f) * step;
        const auto i = static_cast<std::size_t>(pos) % in.size();
        const double frac = pos - std::floor(pos);
        out[f] = static_cast<float>(in[i] + (in[(i + 1) % in.size()] - in[i]) * frac);
    }
    return out;
}
}  // namespace

LoopMixer::LoopMixer(int outputRate) : rate_(outputRate > 0 ? outputRate : AudioClip::DEFAULT_SAMPLE_RATE) {}

void LoopMixer::SetClip(LoopTrack track, const AudioClip& clip) {
    std::vector<float> samples = Resampled(clip, rate_);
    std::lock_guard lock(mutex_);
    Track& t = tracks_[static_cast<std::size_t>(track)];
    t.name = clip.Name();
    t.samples = std::move(samples);
    t.position = 0;
    t.gain = 0.0f;  // a new loop always fades in
}

void LoopMixer::SetLevel(LoopTrack track, float level) {
    std::lock_guard lock(mutex_);
    tracks_[static_cast<std::size_t>(track)].level = VolumeShare(level);
}

void LoopMixer::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = VolumeShare(volume);
}

void LoopMixer::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

std::string LoopMixer::ClipName(LoopTrack track) const {
    std::lock_guard lock(mutex_);
    return tracks_[static_cast<std::size_t>(track)].name;
}

float LoopMixer::TargetLevel(LoopTrack track) const {
    std::lock_guard lock(mutex_);
    return tracks_[static_cast<std::size_t>(track)].level;
}

float LoopMixer::CurrentGain(LoopTrack track) const {
    std::lock_guard lock(mutex_);
    return tracks_[static_cast<std::size_t>(track)].gain;
}

bool LoopMixer::IsPaused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

float LoopMixer::TargetGain(const Track& t) const { return paused_ ? 0.0f : t.level * master_; }

void LoopMixer::MixInto(float* out, int frames, int channels) {
    if (!out || frames <= 0 || channels <= 0) return;
    std::lock_guard lock(mutex_);
    // The most a gain moves per frame: silence to full in FADE_SECONDS.
    const float slope = 1.0f / (FADE_SECONDS * static_cast<float>(rate_));
    for (Track& t : tracks_) {
        const float target = TargetGain(t);
        if (t.samples.empty()) {
            t.gain = target;  // nothing to hear, but the level is where it was asked to be
            continue;
        }
        for (int f = 0; f < frames; ++f) {
            if (t.gain < target) t.gain = std::min(target, t.gain + slope);
            else if (t.gain > target) t.gain = std::max(target, t.gain - slope);
            // A silent, paused track holds its place so that it resumes where it stopped.
            if (t.gain <= 0.0f && paused_) continue;
            const float v = t.samples[t.position] * t.gain;
            for (int c = 0; c < channels; ++c) out[static_cast<std::size_t>(f) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] += v;
            if (++t.position >= t.samples.size()) t.position = 0;
        }
    }
}

}  // namespace Platform::Audio
