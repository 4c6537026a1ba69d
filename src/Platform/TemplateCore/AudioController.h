// The template core's audio player: plays the game's sounds through the installed output and
// keeps the two settings the menu toggles, both in the preferences:
//   "settings_Volume"     master volume in [0, 1] (a float; below 0.00005 the player is muted
//                         and plays nothing). Missing reads as 1.
//   "settings_Vibration"  whether the vibration facility may vibrate (1 or 0). Missing reads as on.
// Either may also have been stored as an integer; anything that is not a number reads as the
// default, with one warning.
//
// Static, main thread only. The app installs the output once with Init; until then sounds go to
// a silent output.
#pragma once

#include <memory>
#include <string_view>

#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/AudioDevice.h"

namespace Platform::TemplateCore {

// The game's sound list, under the names the game uses; the last five are the finer feedback
// of this build (a stroke while drawing, the boat's impact and splash, a swimmer's last quarter,
// a purchase and a refused one).
struct Sounds {
    Audio::AudioClip buttonSound;
    Audio::AudioClip saved;
    Audio::AudioClip drown;
    Audio::AudioClip coin;
    Audio::AudioClip complete;
    Audio::AudioClip failed;
    Audio::AudioClip draw;
    Audio::AudioClip sink;
    Audio::AudioClip timerWarning;
    Audio::AudioClip purchase;
    Audio::AudioClip refused;
};

class AudioController {
public:
    static constexpr const char* VOLUME_PREFS_KEY = "settings_Volume";
    static constexpr const char* VIBRATION_PREFS_KEY = "settings_Vibration";
    static constexpr float MUTED_BELOW = 0.00005f;  // the same threshold the sound toggle reads
    // Pitch is the playback rate; beyond these the resampled sound would be a click or minutes
    // long, so requests are clamped.
    static constexpr float MIN_PITCH = 0.25f;
    static constexpr float MAX_PITCH = 4.0f;

    // Installs the output (the app opens speakers, headless runs a silent output) and applies
    // the stored volume to it. Replaces and closes a previous output; null installs silence.
    static void Init(std::unique_ptr<Audio::AudioDevice> device);
    // Stops every sound and closes the output (at exit).
    static void Shutdown();
    // The output in use (a silent one when none was installed).
    static Audio::AudioDevice& Device();

    // The synthesised clips, made on first use.
    static const TemplateCore::Sounds& Sounds();
    // The clip of the sound list with that member name, or null.
    static const Audio::AudioClip* FindSound(std::string_view name);

    // Plays `clip` at `volumePercentage` (a share in [0, 1] of the master volume) and `pitch`.
    // Nothing plays while muted, for an empty clip, or when the same clip started less than
    // `minDelaySeconds` of real time ago. A pitch that is not a positive number plays at 1.
    static void PlaySound(const Audio::AudioClip& clip, float volumePercentage = 1.0f, float pitch = 1.0f,
                          float minDelaySeconds = 0.0f);
    // The same by the sound list's member name ("coin"); an unknown name is logged.
    static void PlaySound(std::string_view clipName, float volumePercentage = 1.0f, float pitch = 1.0f,
                          float minDelaySeconds = 0.0f);

    // Master volume from the preferences, in [0, 1]; storing it also applies it to sounds that
    // are playing. The preferences file itself is written when the app saves them.
    static float GetVolume();
    static void SetVolume(float volume);
    static bool IsMuted() { return GetVolume() < MUTED_BELOW; }

    // The vibration setting that the vibration facility obeys.
    static bool IsVibrationActive();
    static void SetVibrationActive(bool active);
};

}  // namespace Platform::TemplateCore
