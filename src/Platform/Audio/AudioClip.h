// A sound ready to play: mono samples in [-1, 1] at a sample rate, with a name for logs and the
// journal. Copies share the samples and the identity that output devices cache converted forms
// under.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Audio {

class AudioClip {
public:
    static constexpr int DEFAULT_SAMPLE_RATE = 44100;  // samples per second

    AudioClip();  // an empty clip, which plays nothing
    // Samples outside [-1, 1] are clipped and non-finite ones silenced; a sample rate that is
    // not positive is logged and replaced by the default.
    AudioClip(std::string name, std::vector<float> samples, int sampleRate = DEFAULT_SAMPLE_RATE);

    const std::string& Name() const { return name_; }
    const std::vector<float>& Samples() const { return *samples_; }
    int SampleRate() const { return sampleRate_; }
    std::size_t SampleCount() const { return samples_->size(); }
    float LengthSeconds() const { return static_cast<float>(samples_->size()) / static_cast<float>(sampleRate_); }
    bool Empty() const { return samples_->empty(); }
    // Unique per constructed clip; 0 for empty clips.
    std::uint64_t Id() const { return id_; }

private:
    std::string name_;
    std::shared_ptr<const std::vector<float>> samples_;
    int sampleRate_ = DEFAULT_SAMPLE_RATE;
    std::uint64_t id_ = 0;
};

}  // namespace Platform::Audio
