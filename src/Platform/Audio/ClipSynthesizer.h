// The game's sounds, made at start-up from short recipes of tones and noise instead of sample
// files: a soft click for buttons, a bright two-note ping for coins, a rising arpeggio for a
// rescue, a sinking bubble for a drowning, a fanfare for a win and a falling phrase for a loss,
// and the finer feedback: a brush stroke while drawing, the boat's impact and splash, a swimmer's
// hurry blips, a purchase chime and a refused purchase's buzz.
// The same name always gives the same samples (the noise has a fixed seed).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Audio/AudioClip.h"

namespace Platform::Audio {

class ClipSynthesizer {
public:
    // The names it can make: "buttonSound", "saved", "drown", "coin", "complete", "failed",
    // "draw", "sink", "timerWarning", "purchase", "refused".
    static const std::vector<std::string>& Names();

    // The clip of that name at `sampleRate` samples per second, or none for an unknown name.
    // Peaks are kept at 0.8 and both ends fade, so clips start and stop without a click.
    static std::optional<AudioClip> Make(std::string_view name, int sampleRate = AudioClip::DEFAULT_SAMPLE_RATE);

    // The loops: "music" (a 20-second tune) and "ambience" (16 seconds of sea). Each repeats
    // without a seam: played end to end, the last sample runs into the first as any two
    // neighbours do. Half the default rate (they hold nothing high).
    static const std::vector<std::string>& LoopNames();
    static std::optional<AudioClip> MakeLoop(std::string_view name);
};

}  // namespace Platform::Audio
