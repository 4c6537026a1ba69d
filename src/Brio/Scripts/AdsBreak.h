// The short pause before an interstitial: a full-screen card on the surviving "AdsBreak" canvas
// that tells the player an advertisement is coming, with a bar that fills over the wait.
#pragma once

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Object.h"

namespace Platform::UI {
class Image;
}

class AdsBreak : public Platform::Engine::Component {
public:
    static constexpr float BREAK_SECONDS = 3.0f;

    // Finds the "AdsBreak" object (building it when the scene has none) and switches it on or off.
    static void Show();
    static void Hide();
    static bool IsShown();
    static Platform::Engine::GameObject* Build();

    void OnEnable() override;
    void Update() override;

    Platform::Engine::Handle<Platform::UI::Image> barRef;

    std::string TypeName() const override { return "AdsBreak"; }

private:
    double shownAt = 0;
};
