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

    static constexpr const char* OBJECT_NAME = "AdsBreak";

    // Switches the canvas of the "AdsBreak" object on or off; false when the scene has none.
    static bool SetCanvasEnabled(bool enabled);
    // The same, building the overlay first when the scene has none (tools and demos).
    static void Show();
    static void Hide();
    static bool IsShown();
    // The overlay: an active object whose canvas starts disabled, kept across scene loads.
    static Platform::Engine::GameObject* Build();

    void Awake() override;
    void Update() override;

    Platform::Engine::Handle<Platform::UI::Image> barRef;

    std::string TypeName() const override { return "AdsBreak"; }

private:
    double shownAt = 0;    // unscaled seconds when the canvas came on
    bool wasShown = false;
};
