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

constexpr double TWO_PI = 6.283185307179586;
constexpr float PEAK = 0.8f;               // headroom so several clips can overlap in the mixer
constexpr double EDGE_FADE_SECONDS = 0.002;  // removes clicks at both ends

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
    if (name == "draw") {
        // A short soft brush of filtered-sounding noise with a faint tone under it.
        return {
            {0.0, 0.09, 0, 0, Wave::Noise, 0.35, 0.02, 2.5},
            {0.0, 0.08, 520, 600, Wave::Sine, 0.25, 0.015, 2.0},
        };
    }
    if (name == "sink") {
        // A hollow knock on the hull, a crack, then the splash and bubbles going down.
        return {
            {0.00, 0.22, 150, 70, Wave::Sine, 1.0, 0.002, 2.2},
            {0.00, 0.05, 0, 0, Wave::Noise, 0.7, 0.0008, 1.5},
            {0.04, 0.45, 0, 0, Wave::Noise, 0.45, 0.03, 1.6},
            {0.18, 0.06, 260, 620, Wave::Sine, 0.28, 0.003, 1.5},
            {0.30, 0.06, 220, 540, Wave::Sine, 0.24, 0.003, 1.5},
            {0.42, 0.05, 200, 470, Wave::Sine, 0.2, 0.003, 1.5},
        };
    }
    if (name == "timerWarning") {
        // Two quick high blips: hurry.
        return {
            {0.00, 0.08, 1480, 1480, Wave::Triangle, 0.7, 0.003, 1.6},
            {0.12, 0.08, 1480, 1480, Wave::Triangle, 0.7, 0.003, 1.6},
        };
    }
    if (name == "purchase") {
        // A bright till chime: two bells and a sparkle.
        return {
            {0.00, 0.18, G5, G5, Wave::Bell, 0.7, 0.002, 1.5},
            {0.08, 0.45, C6, C6, Wave::Bell, 0.8, 0.002, 2.0},
            {0.08, 0.45, E6, E6, Wave::Bell, 0.35, 0.002, 2.4},
            {0.16, 0.05, 0, 0, Wave::Noise, 0.12, 0.002, 2.0},
        };
    }
    if (name == "refused") {
        // A low double buzz: not enough coins.
        return {
            {0.00, 0.12, 180, 170, Wave::Triangle, 0.8, 0.004, 1.0},
            {0.15, 0.16, 170, 150, Wave::Triangle, 0.8, 0.004, 1.2},
        };
    }
    return {};
}

double Waveform(Wave wave, double phase, std::uint32_t& noise) {
    switch (wave) {
        case Wave::Sine: return std::sin(phase);
        case Wave::Triangle: {
            const double p = phase / TWO_PI - std::floor(phase / TWO_PI);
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

// A loop's voices wrap round its end into its start, so the loop repeats without a seam.
void Render(const Voice& v, std::vector<double>& mix, int sampleRate, bool wrap = false) {
    const double rate = static_cast<double>(sampleRate);
    const auto first = static_cast<std::size_t>(std::llround(v.start * rate));
    const auto count = static_cast<std::size_t>(std::llround(v.length * rate));
    std::uint32_t noise = 0x2545F491u ^ static_cast<std::uint32_t>(first * 2654435761u);
    double phase = 0.0;
    for (std::size_t i = 0; i < count && (wrap || first + i < mix.size()); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double progress = t / v.length;
        double hz = v.fromHz * std::pow(v.toHz / std::max(v.fromHz, 1e-9), progress);
        if (v.vibratoDepth > 0.0) hz *= 1.0 + v.vibratoDepth * std::sin(TWO_PI * v.vibratoHz * t);
        const double attack = v.attack > 0.0 ? std::min(1.0, t / v.attack) : 1.0;
        const double envelope = attack * std::pow(1.0 - progress, v.decayPower);
        mix[(first + i) % mix.size()] += v.amplitude * envelope * Waveform(v.wave, phase, noise);
        phase += TWO_PI * hz / rate;
        if (phase > TWO_PI) phase -= TWO_PI;
    }
}

// --- Loops ------------------------------------------------------------------------------------

constexpr int LOOP_RATE = 22050;  // the loops are soft: half the rate is plenty, and twice as quick to make

// Scaled to the clip's fixed peak.
std::vector<float> Normalised(const std::vector<double>& mix) {
    double peak = 0.0;
    for (double v : mix) peak = std::max(peak, std::fabs(v));
    const double gain = peak > 0.0 ? PEAK / peak : 0.0;
    std::vector<float> out(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<float>(mix[i] * gain);
    return out;
}

// A calm island tune: 8 bars at 96 beats a minute over C Am F G C Am Dm G, with a walking
// bass, a soft pad, a plucked arpeggio, a light kick and a shaker on the off-beats.
std::vector<Voice> MusicRecipe(double& seconds) {
    constexpr double beat = 60.0 / 96.0;
    constexpr int bars = 8;
    seconds = beat * 4 * bars;
    // Chord roots in Hz (octave 3) and their three tones above as semitone steps.
    const double roots[bars] = {130.81, 110.00, 87.31, 98.00, 130.81, 110.00, 73.42, 98.00};
    const int thirds[bars] = {4, 3, 4, 4, 4, 3, 3, 4};
    const int arp[8] = {0, 1, 2, 3, 2, 1, 2, 1};
    auto step = [](double hz, int semitones) { return hz * std::pow(2.0, semitones / 12.0); };
    std::vector<Voice> v;
    for (int bar = 0; bar < bars; ++bar) {
        const double t0 = bar * 4 * beat;
        const double root = roots[bar];
        const double tones[4] = {root, step(root, thirds[bar]), step(root, 7), step(root, 12)};
        v.push_back({t0, beat * 1.8, root * 0.5, root * 0.5, Wave::Triangle, 0.55, 0.01, 1.4});
        v.push_back({t0 + 2 * beat, beat * 1.6, step(root, 7) * 0.5, step(root, 7) * 0.5, Wave::Triangle, 0.45, 0.01, 1.4});
        for (int k = 0; k < 3; ++k) v.push_back({t0, beat * 4.6, tones[k] * 2, tones[k] * 2, Wave::Sine, 0.1, 0.5, 1.2, 4.5, 0.003});
        for (int e = 0; e < 8; ++e) {
            if (bar % 2 == 1 && e == 7) continue;  // a breath at the end of every second bar
            v.push_back({t0 + e * beat * 0.5, 0.4, tones[arp[e]] * 4, tones[arp[e]] * 4, Wave::Bell, 0.16, 0.003, 2.6});
            if (e % 2 == 1) v.push_back({t0 + e * beat * 0.5, 0.05, 0, 0, Wave::Noise, 0.06, 0.002, 2.0});
        }
        for (int b = 0; b < 4; b += 2) v.push_back({t0 + b * beat, 0.2, 95, 45, Wave::Sine, 0.4, 0.002, 2.0});
    }
    return v;
}

std::vector<float> MakeMusic(int rate) {
    double seconds = 0.0;
    const std::vector<Voice> voices = MusicRecipe(seconds);
    std::vector<double> mix(static_cast<std::size_t>(std::llround(seconds * rate)), 0.0);
    for (const Voice& voice : voices) Render(voice, mix, rate, true);
    return Normalised(mix);
}

// The sea: a low rumble of filtered noise that swells with each wave, and the hiss of the
// surf at the crest. The noise repeats with the loop, and the filters run round it twice so
// their state at the end is their state at the start.
std::vector<float> MakeAmbience(int rate) {
    constexpr double seconds = 16.0;
    const auto n = static_cast<std::size_t>(seconds * rate);
    std::vector<double> white(n);
    std::uint32_t noise = 0x9E3779B9u;
    for (double& w : white) w = Waveform(Wave::Noise, 0.0, noise);
    const double low = 1.0 - std::exp(-TWO_PI * 320.0 / rate);   // the rumble's one-pole low-pass
    const double high = 1.0 - std::exp(-TWO_PI * 2500.0 / rate); // the hiss: what is above this
    double lowState = 0.0, highState = 0.0;
    std::vector<double> mix(n);
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < n; ++i) {
            lowState += low * (white[i] - lowState);
            highState += high * (white[i] - highState);
            if (pass == 0) continue;
            const double t = static_cast<double>(i) / rate;
            // Two waves per loop, and a slower drift over the whole loop.
            const double swell = 0.5 + 0.5 * std::sin(TWO_PI * t / 8.0);
            const double drift = 0.85 + 0.15 * std::sin(TWO_PI * t / seconds + 1.0);
            const double crest = std::pow(swell, 3.0);
            mix[i] = drift * ((0.55 + 0.45 * swell) * lowState * 3.0 + crest * (white[i] - highState) * 0.35);
        }
    }
    return Normalised(mix);
}

}  // namespace

const std::vector<std::string>& ClipSynthesizer::LoopNames() {
    static const std::vector<std::string> names = {"music", "ambience"};
    return names;
}

std::optional<AudioClip> ClipSynthesizer::MakeLoop(std::string_view name) {
    if (name == "music") return AudioClip("music", MakeMusic(LOOP_RATE), LOOP_RATE);
    if (name == "ambience") return AudioClip("ambience", MakeAmbience(LOOP_RATE), LOOP_RATE);
    return std::nullopt;
}

const std::vector<std::string>& ClipSynthesizer::Names() {
    static const std::vector<std::string> names = {"buttonSound", "saved", "drown", "coin", "complete", "failed",
                                                   "draw", "sink", "timerWarning", "purchase", "refused"};
    return names;
}

std::optional<AudioClip> ClipSynthesizer::Make(std::string_view name, int sampleRate) {
    const std::vector<Voice> voices = Recipe(name);
    if (voices.empty()) return std::nullopt;
    if (sampleRate <= 0) sampleRate = AudioClip::DEFAULT_SAMPLE_RATE;

    double seconds = 0.0;
    for (const Voice& v : voices) seconds = std::max(seconds, v.start + v.length);
    std::vector<double> mix(static_cast<std::size_t>(std::ceil(seconds * sampleRate)), 0.0);
    for (const Voice& v : voices) Render(v, mix, sampleRate);

    double peak = 0.0;
    for (double s : mix) peak = std::max(peak, std::fabs(s));
    const double gain = peak > 0.0 ? PEAK / peak : 0.0;
    const auto fade = static_cast<std::size_t>(EDGE_FADE_SECONDS * sampleRate);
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
