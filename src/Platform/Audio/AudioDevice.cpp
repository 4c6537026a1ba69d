/*
 * Chooses the output at run time, falling back to silence so that Open never returns null.
 */
#include "Platform/Audio/AudioDevice.h"

#include "Platform/Audio/MixerAudioDevice.h"
#include "Platform/Audio/SilentAudioDevice.h"
#include "Platform/Engine/Log.h"

namespace Platform::Audio {

AudioDevice::~AudioDevice() = default;

std::unique_ptr<AudioDevice> AudioDevice::Open(Output output) {
    if (output == Output::Speakers) {
        std::string error;
        if (auto speakers = MixerAudioDevice::Open(error)) {
            Engine::Log::Info("[Audio] Output: " + speakers->Description());
            return speakers;
        }
        Engine::Log::Warning("[Audio] No audio output could be opened (" + error + "); the game plays silently.");
    }
    // Reached when silence was requested and when the speakers failed; only the second case has
    // logged a warning.
    return std::make_unique<SilentAudioDevice>();
}

}  // namespace Platform::Audio
