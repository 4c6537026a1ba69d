// The music and the sea's ambience under the game's effects. Both loops are synthesised off the
// main thread when the component starts (the first frames are not held up) and fade in once
// made; they follow the sound toggle through the master volume, fade out while the app is
// paused or in the background, and fade back in from where they were.
//
// A silent output (headless runs, tests) gets the tracks' names and levels without the samples,
// so nothing is synthesised where nothing would be heard.
#pragma once

#include <future>
#include <optional>

#include "Platform/Audio/AudioClip.h"
#include "Platform/Engine/Component.h"

namespace Platform::TemplateCore {

class BackgroundAudio : public Engine::Component {
public:
    // Shares of the master volume: low enough that every effect stands out above them.
    static constexpr float MUSIC_LEVEL = 0.26f;
    static constexpr float AMBIENCE_LEVEL = 0.18f;

    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnDestroy() override;

    bool IsPlaying() const { return installed_; }

    std::string TypeName() const override { return "Platform::TemplateCore::BackgroundAudio"; }

private:
    struct Loops {
        std::optional<Audio::AudioClip> music;
        std::optional<Audio::AudioClip> ambience;
    };
    void Install(const Loops& loops);
    void ApplyPause();

    std::future<Loops> making_;
    bool installed_ = false;
    bool paused_ = false;
    bool focused_ = true;
};

}  // namespace Platform::TemplateCore
