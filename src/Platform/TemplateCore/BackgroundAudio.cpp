/*
 * Brings two looping tracks into the mixer of the current audio device. Start either installs
 * empty clips at once or launches a worker, and Update polls that worker until its result can be
 * installed on the main thread. Pause and focus are kept as separate flags and combined in one
 * place, so their events may come in any order, even before the loops exist.
 */
#include "Platform/TemplateCore/BackgroundAudio.h"

#include <chrono>

#include "Platform/Audio/ClipSynthesizer.h"
#include "Platform/Engine/Log.h"
#include "Platform/TemplateCore/AudioController.h"

namespace Platform::TemplateCore {

using Audio::LoopTrack;

void BackgroundAudio::Start() {
    if (AudioController::Device().IsSilent()) {
        Install({Audio::AudioClip("music", {}), Audio::AudioClip("ambience", {})});
        return;
    }
    making_ = std::async(std::launch::async, [] {
        return Loops{Audio::ClipSynthesizer::MakeLoop("music"), Audio::ClipSynthesizer::MakeLoop("ambience")};
    });
}

void BackgroundAudio::Update() {
    if (installed_ || !making_.valid()) return;
    // A zero wait only asks for the state, so the frame is not blocked while the worker runs.
    if (making_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    // get() empties the future, so valid() is false from then on and the result is taken once.
    Install(making_.get());
}

void BackgroundAudio::Install(const Loops& loops) {
    Audio::LoopMixer& mixer = AudioController::Device().Loops();
    // A loop that could not be made leaves its track without a new clip; the other still plays.
    if (loops.music) mixer.SetClip(LoopTrack::Music, *loops.music);
    if (loops.ambience) mixer.SetClip(LoopTrack::Ambience, *loops.ambience);
    mixer.SetLevel(LoopTrack::Music, MUSIC_LEVEL);
    mixer.SetLevel(LoopTrack::Ambience, AMBIENCE_LEVEL);
    // Pause or focus may have changed while the worker ran, so the flags are applied again here.
    ApplyPause();
    installed_ = true;
    Engine::Log::Info("[Audio Controller] Music and sea ambience are playing.");
}

void BackgroundAudio::ApplyPause() { AudioController::Device().Loops().SetPaused(paused_ || !focused_); }

void BackgroundAudio::OnApplicationPause(bool paused) {
    paused_ = paused;
    ApplyPause();
}

void BackgroundAudio::OnApplicationFocus(bool hasFocus) {
    focused_ = hasFocus;
    ApplyPause();
}

void BackgroundAudio::OnDestroy() {
    if (making_.valid()) making_.wait();  // the worker holds nothing of ours, but must not outlive the process
    if (!installed_) return;
    Audio::LoopMixer& mixer = AudioController::Device().Loops();
    mixer.SetLevel(LoopTrack::Music, 0.0f);
    mixer.SetLevel(LoopTrack::Ambience, 0.0f);
}

}  // namespace Platform::TemplateCore
