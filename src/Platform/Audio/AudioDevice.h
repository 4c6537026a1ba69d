// Where sounds go. Two outputs exist on desktop: the speakers through SDL_mixer, and a silent
// output for headless runs and tests that plays nothing but keeps a record of what it was asked
// to play. Open() is the one place that chooses between them.
#pragma once

#include <memory>
#include <string>

#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/LoopMixer.h"

namespace Platform::Audio {

class AudioDevice {
public:
    enum class Output { Speakers, Silent };

    virtual ~AudioDevice();

    // The requested output. Speakers that cannot be opened log one warning and give the silent
    // output instead, so the game always has somewhere to send its sounds.
    static std::unique_ptr<AudioDevice> Open(Output output);

    // Starts `clip` once at `volume` (a share in [0, 1] of the master volume) and `pitch` (the
    // playback rate: 2 plays an octave higher and twice as fast). Returns false when nothing
    // was started (an empty clip, or the output failed).
    virtual bool Play(const AudioClip& clip, float volume, float pitch) = 0;
    // Applies to every sound, including those already playing. In [0, 1].
    virtual void SetMasterVolume(float volume) = 0;
    virtual float MasterVolume() const = 0;
    // Silences everything that is playing.
    virtual void StopAll() = 0;
    // Sounds still sounding (the silent output counts none).
    virtual int PlayingCount() const = 0;
    virtual bool IsSilent() const = 0;
    // The music and ambience loops under the effects; they follow the master volume too.
    virtual LoopMixer& Loops() = 0;
    virtual std::string Description() const = 0;
};

}  // namespace Platform::Audio
