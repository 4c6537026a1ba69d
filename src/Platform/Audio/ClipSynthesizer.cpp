// Recipes:
//   a Voice is one tone or noise burst: start and length in seconds, a frequency gliding
//   exponentially from `fromHz` to `toHz`, a waveform, a linear attack and a decay shaped by
//   (1 - t / length)^decayPower, so every voice reaches silence exactly at its end.
//   A clip mixes its voices and is scaled to a fixed peak.
#include "Platform/Audio/ClipSynthesizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Platform::Audio {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kPeak = 0.8f;               // headroom so several clips can overlap in the mixer
constexpr double kEdgeFadeSeconds = 0.002;  // removes clicks at both ends

enum class Wave { Sine, Triangle, Bell, Noise };

struct Voice {
    double start;       // seconds into the clip
    double length;      // seconds
    double fromHz;
    double toHz;
    Wave wave;
    double amplitude;
    double attack = 0.005;  // seconds
    double decayPower = 2.0;
    double vibratoHz = 0.0;
    double vibratoDepth = 0.0;  // share of the frequency
};

// Notes of the equal-tempered scale, in Hz.
constexpr double C4 = 261.63, Eb4 = 311.13, G4 = 392.00, C5 = 523.25, E5 = 659.25, G5 = 783.99, B5 = 987.77,
                 C6 = 1046.50, E6 = 1318.51;

std::vector<Voice> Recipe(std::string_view name) {
    if (name == "buttonSound") {
        return {
            {0.0, 0.07, 1100, 700, Wave::Sine, 1.0, 0.002, 3.0},
            {0.0, 0.012, 0, 0, Wave::Noise, 0.25, 0.0005, 2.0},
        };
    }
    if (name == "coin") {
        return {
            {0.0, 0.09, B5, B5, Wave::Bell, 0.8, 0.002, 1.0},
            {0.075, 0.33, E6, E6, Wave::Bell, 0.9, 0.002, 2.2},
        };
    }
    if (name == "saved") {
        return {
            {0.00, 0.22, C5, C5, Wave::Triangle, 0.7, 0.004, 2.0},
            {0.07, 0.22, E5, E5, Wave::Triangle, 0.7, 0.004, 2.0},
            {0.14, 0.22, G5, G5, Wave::Triangle, 0.7, 0.004, 2.0},
            {0.21, 0.30, C6, C6, Wave::Triangle, 0.8, 0.004, 2.0},
            {0.21, 0.25, 2 * C6, 2 * C6, Wave::Sine, 0.15, 0.004, 3.0},
        };
    }
    if (name == "drown") {
        return {
            {0.00, 0.55, 420, 110, Wave::Sine, 1.0, 0.01, 1.2, 9.0, 0.05},
            {0.06, 0.06, 300, 650, Wave::Sine, 0.35, 0.003, 1.5},
            {0.20, 0.05, 260, 560, Wave::Sine, 0.30, 0.003, 1.5},
            {0.33, 0.05, 220, 480, Wave::Sine, 0.25, 0.003, 1.5},
        };
    }
    if (name == "complete") {
        return {
            {0.00, 0.16, C5, C5, Wave::Triangle, 0.6, 0.004, 1.5},
            {0.10, 0.16, E5, E5, Wave::Triangle, 0.6, 0.004, 1.5},
            {0.20, 0.16, G5, G5, Wave::Triangle, 0.6, 0.004, 1.5},
            {0.30, 0.70, C5, C5, Wave::Triangle, 0.45, 0.01, 1.6, 5.0, 0.004},
            {0.30, 0.70, E5, E5, Wave::Triangle, 0.40, 0.01, 1.6, 5.0, 0.004},
            {0.30, 0.70, G5, G5, Wave::Triangle, 0.40, 0.01, 1.6, 5.0, 0.004},
            {0.30, 0.70, C6, C6, Wave::Bell, 0.35, 0.01, 1.8},
        };
    }
    if (name == "failed") {
        return {
            {0.00, 0.26, G4, G4, Wave::Triangle, 0.8, 0.006, 1.5},
            {0.22, 0.26, Eb4, Eb4, Wave::Triangle, 0.8, 0.006, 1.5},
            {0.44, 0.52, C4, C4 * 0.94, Wave::Triangle, 0.9, 0.006, 1.3, 5.5, 0.012},
        };
    }
    return {};
}

double Waveform(Wave wave, double phase, std::uint32_t& noise) {
    switch (wave) {
        case Wave::Sine: return std::sin(phase);
        case Wave::Triangle: {
            const double p = phase / kTwoPi - std::floor(phase / kTwoPi);
            // Softened with a little sine so it sounds like a mallet rather than a buzzer.
            return 0.7 * (1.0 - 4.0 * std::fabs(p - 0.5)) + 0.3 * std::sin(phase);
        }
        case Wave::Bell: return 0.75 * std::sin(phase) + 0.2 * std::sin(2.0 * phase) + 0.05 * std::sin(3.0 * phase);
        case Wave::Noise:
            noise = noise * 1664525u + 1013904223u;
            return static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
    return 0.0;
}

void Render(const Voice& v, std::vector<double>& mix, int sampleRate) {
    const double rate = static_cast<double>(sampleRate);
    const auto first = static_cast<std::size_t>(std::llround(v.start * rate));
    const auto count = static_cast<std::size_t>(std::llround(v.length * rate));
    std::uint32_t noise = 0x2545F491u;
    double phase = 0.0;
    for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double progress = t / v.length;
        double hz = v.fromHz * std::pow(v.toHz / std::max(v.fromHz, 1e-9), progress);
        if (v.vibratoDepth > 0.0) hz *= 1.0 + v.vibratoDepth * std::sin(kTwoPi * v.vibratoHz * t);
        const double attack = v.attack > 0.0 ? std::min(1.0, t / v.attack) : 1.0;
        const double envelope = attack * std::pow(1.0 - progress, v.decayPower);
        mix[first + i] += v.amplitude * envelope * Waveform(v.wave, phase, noise);
        phase += kTwoPi * hz / rate;
        if (phase > kTwoPi) phase -= kTwoPi;
    }
}

}  // namespace

const std::vector<std::string>& ClipSynthesizer::Names() {
    static const std::vector<std::string> names = {"buttonSound", "saved", "drown", "coin", "complete", "failed"};
    return names;
}

std::optional<AudioClip> ClipSynthesizer::Make(std::string_view name, int sampleRate) {
    const std::vector<Voice> voices = Recipe(name);
    if (voices.empty()) return std::nullopt;
    if (sampleRate <= 0) sampleRate = AudioClip::kDefaultSampleRate;

    double seconds = 0.0;
    for (const Voice& v : voices) seconds = std::max(seconds, v.start + v.length);
    std::vector<double> mix(static_cast<std::size_t>(std::ceil(seconds * sampleRate)), 0.0);
    for (const Voice& v : voices) Render(v, mix, sampleRate);

    double peak = 0.0;
    for (double s : mix) peak = std::max(peak, std::fabs(s));
    const double gain = peak > 0.0 ? kPeak / peak : 0.0;
    const auto fade = static_cast<std::size_t>(kEdgeFadeSeconds * sampleRate);
    std::vector<float> samples(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i) {
        double edge = 1.0;
        if (fade > 0) {
            edge = std::min(1.0, static_cast<double>(std::min(i, mix.size() - 1 - i)) / static_cast<double>(fade));
        }
        samples[i] = static_cast<float>(mix[i] * gain * edge);
    }
    return AudioClip(std::string(name), std::move(samples), sampleRate);
}

}  // namespace Platform::Audio
