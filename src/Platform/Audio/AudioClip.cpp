/*
 * Builds clips whose samples are immutable and shared between copies, cleaning the input first.
 */
#include "Platform/Audio/AudioClip.h"

#include <atomic>
#include <cmath>
#include <utility>

#include "Platform/Engine/Log.h"

namespace Platform::Audio {

namespace {
// Counts from 1 because 0 marks an empty clip; being atomic, it gives distinct ids across threads.
std::uint64_t NextId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

const std::shared_ptr<const std::vector<float>>& NoSamples() {
    static const auto none = std::make_shared<const std::vector<float>>();
    return none;
}
}  // namespace

AudioClip::AudioClip() : samples_(NoSamples()) {}

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate) : name_(std::move(name)) {
    if (sampleRate <= 0) {
        Engine::Log::Warning("[Audio] Clip \"" + name_ + "\" has no valid sample rate; using " +
                             std::to_string(DEFAULT_SAMPLE_RATE) + " Hz.");
        sampleRate = DEFAULT_SAMPLE_RATE;
    }
    sampleRate_ = sampleRate;
    // Finiteness is tested first, since fmax would turn a NaN into -1 rather than silence.
    for (float& s : samples) s = std::isfinite(s) ? std::fmin(1.0f, std::fmax(-1.0f, s)) : 0.0f;
    // Leaves before an id is drawn, so id_ stays 0.
    if (samples.empty()) {
        samples_ = NoSamples();
        return;
    }
    samples_ = std::make_shared<const std::vector<float>>(std::move(samples));
    id_ = NextId();
}

}  // namespace Platform::Audio
