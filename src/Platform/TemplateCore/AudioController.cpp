/*
 * Playing a sound runs a chain of checks (empty clip, mute, pitch, repeat gap) and only then
 * reaches the output device. The device and the start times per clip live in one function-local
 * state that Init resets and Shutdown empties. Volume and vibration are not cached here: they are
 * read from the preferences on each request, so a value stored elsewhere takes effect at the next
 * sound. Named sounds are looked up in a clip list built once, then take the same path.
 */
#include "Platform/TemplateCore/AudioController.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "Platform/Audio/ClipSynthesizer.h"
#include "Platform/Audio/SilentAudioDevice.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Prefs/Prefs.h"

namespace Platform::TemplateCore {

using Engine::Log;
using Prefs::Prefs;

namespace {

struct PlayerState {
    std::unique_ptr<Audio::AudioDevice> device;
    std::map<std::uint64_t, double> lastStarted;  // clip id -> unscaled seconds
};

// Built on first call, so other static objects may use the player during start-up whatever the
// initialisation order.
PlayerState& State() {
    static PlayerState state;
    return state;
}

// A setting stored as a float, a 32-bit or a 64-bit integer; anything else is the default.
// Asking twice with different defaults tells a stored value from a missing one of that type.
float ReadNumberSetting(const char* key, float defaultValue) {
    // The key test comes first because a missing key would otherwise fall through to the warning
    // below.
    if (!Prefs::HasKey(key)) return defaultValue;
    // A missing float returns both defaults, 0 and 1, which differ, so the next type is tried. A
    // stored 0.3 returns 0.3 twice and is accepted. A stored NaN never equals itself and is passed
    // over too.
    if (const float f = Prefs::GetFloat(key, 0.0f); f == Prefs::GetFloat(key, 1.0f)) return f;
    if (const int32_t i = Prefs::GetInt(key, 0); i == Prefs::GetInt(key, 1)) return static_cast<float>(i);
    if (const int64_t l = Prefs::GetLong(key, 0); l == Prefs::GetLong(key, 1)) return static_cast<float>(l);
    static std::set<std::string> warned;
    // insert reports true only for a key not seen before, which limits the warning to one per key
    // although the settings are read on each sound.
    if (warned.insert(key).second)
        Log::Warning(std::string("[Audio Controller] The setting \"") + key + "\" holds no number; the default applies.");
    return defaultValue;
}

// NaN and infinity give full volume, because std::clamp has no useful answer for NaN.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

}  // namespace

void AudioController::Init(std::unique_ptr<Audio::AudioDevice> device) {
    PlayerState& s = State();
    s.device.reset();  // the old output closes before a new one may claim the hardware
    s.device = device ? std::move(device) : std::make_unique<Audio::SilentAudioDevice>();
    s.device->SetMasterVolume(GetVolume());
    // Start times belong to the previous output; keeping them could hold back the first sounds on
    // the new one.
    s.lastStarted.clear();
}

void AudioController::Shutdown() {
    PlayerState& s = State();
    if (s.device) s.device->StopAll();
    s.device.reset();
    s.lastStarted.clear();
}

// Creates a silent output on demand, also after Shutdown, so callers get a valid reference at any
// time. Init and Shutdown destroy the device, so the reference must not be kept across them.
Audio::AudioDevice& AudioController::Device() {
    PlayerState& s = State();
    if (!s.device) {
        s.device = std::make_unique<Audio::SilentAudioDevice>();
        s.device->SetMasterVolume(GetVolume());
    }
    return *s.device;
}

const Sounds& AudioController::Sounds() {
    // The static is filled once and never changed, which keeps the pointers handed out by
    // FindSound valid. A clip the synthesiser cannot make becomes an empty one, which PlaySound
    // reports and skips. The type is written with its namespace because the method of the same
    // name hides it.
    static const TemplateCore::Sounds sounds = [] {
        auto make = [](std::string_view name) { return Audio::ClipSynthesizer::Make(name).value_or(Audio::AudioClip()); };
        TemplateCore::Sounds list;
        list.buttonSound = make("buttonSound");
        list.saved = make("saved");
        list.drown = make("drown");
        list.coin = make("coin");
        list.complete = make("complete");
        list.failed = make("failed");
        list.draw = make("draw");
        list.sink = make("sink");
        list.timerWarning = make("timerWarning");
        list.purchase = make("purchase");
        list.refused = make("refused");
        return list;
    }();
    return sounds;
}

// The names must match those used in Sounds(); a new clip needs a line in both places.
const Audio::AudioClip* AudioController::FindSound(std::string_view name) {
    const TemplateCore::Sounds& list = Sounds();
    if (name == "buttonSound") return &list.buttonSound;
    if (name == "saved") return &list.saved;
    if (name == "drown") return &list.drown;
    if (name == "coin") return &list.coin;
    if (name == "complete") return &list.complete;
    if (name == "failed") return &list.failed;
    if (name == "draw") return &list.draw;
    if (name == "sink") return &list.sink;
    if (name == "timerWarning") return &list.timerWarning;
    if (name == "purchase") return &list.purchase;
    if (name == "refused") return &list.refused;
    return nullptr;
}

void AudioController::PlaySound(const Audio::AudioClip& clip, float volumePercentage, float pitch,
                                float minDelaySeconds) {
    if (clip.Empty()) {
        Log::Warning("[Audio Controller] An empty clip" + (clip.Name().empty() ? std::string() : " \"" + clip.Name() + "\"") +
                     " was not played.");
        return;
    }
    const float master = GetVolume();
    const float share = Clamp01(volumePercentage);
    // The product is tested as well: a master of 0.0001 passes alone, but with a share of 0.4 it
    // gives 0.00004 and is dropped. A muted request leaves no start time and no journal entry.
    if (master < MUTED_BELOW || share * master < MUTED_BELOW) return;

    if (!std::isfinite(pitch) || pitch <= 0.0f) {
        Log::Warning("[Audio Controller] Pitch " + std::to_string(pitch) + " for \"" + clip.Name() + "\" plays at 1.");
        pitch = 1.0f;
    }
    pitch = std::clamp(pitch, MIN_PITCH, MAX_PITCH);

    PlayerState& s = State();
    // Without a current world there is no clock to compare with, so the gap is not enforced.
    if (minDelaySeconds > 0.0f) {
        if (const Engine::World* world = Engine::World::CurrentOrNull()) {
            const double now = world->UnscaledTime();
            auto it = s.lastStarted.find(clip.Id());
            // With a gap of 0.1, a clip started at 5.00 is refused at 5.05 and allowed at 5.10. A
            // stored time later than now means the clock began again, and then the sound is let
            // through.
            if (it != s.lastStarted.end() && now >= it->second && now - it->second < minDelaySeconds) return;
        }
    }

    Audio::AudioDevice& device = Device();
    if (device.MasterVolume() != master) device.SetMasterVolume(master);  // the setting may have been stored directly
    // A refused play records no start time, so the next request is not held back by a sound that
    // never began.
    if (!device.Play(clip, share, pitch)) return;
    if (const Engine::World* world = Engine::World::CurrentOrNull()) s.lastStarted[clip.Id()] = world->UnscaledTime();
    Engine::Journal::Record("sound", {{"name", clip.Name()}, {"volume", share}, {"pitch", pitch}});
}

void AudioController::PlaySound(std::string_view clipName, float volumePercentage, float pitch, float minDelaySeconds) {
    const Audio::AudioClip* clip = FindSound(clipName);
    if (!clip) {
        Log::Warning("[Audio Controller] There is no sound \"" + std::string(clipName) + "\".");
        return;
    }
    PlaySound(*clip, volumePercentage, pitch, minDelaySeconds);
}

float AudioController::GetVolume() { return Clamp01(ReadNumberSetting(VOLUME_PREFS_KEY, 1.0f)); }

void AudioController::SetVolume(float volume) {
    if (!std::isfinite(volume)) {
        Log::Warning("[Audio Controller] A volume that is not a number was not stored.");
        return;
    }
    const float v = Clamp01(volume);
    Prefs::SetFloat(VOLUME_PREFS_KEY, v);
    // No device is created just to set its volume; Init and Device() read the stored value when
    // they make one.
    if (State().device) State().device->SetMasterVolume(v);
}

// The half-way threshold lets one test serve a setting stored as 1 or 0 in either integer or float
// form.
bool AudioController::IsVibrationActive() { return ReadNumberSetting(VIBRATION_PREFS_KEY, 1.0f) >= 0.5f; }

void AudioController::SetVibrationActive(bool active) { Prefs::SetInt(VIBRATION_PREFS_KEY, active ? 1 : 0); }

}  // namespace Platform::TemplateCore
