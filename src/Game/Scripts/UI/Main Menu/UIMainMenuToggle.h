// A two-state menu button with a state image: each click plays the button sound (at the volume
// in force before the tap), flips the state and shows the matching sprite. The kinds say where
// the state lives.
#pragma once

#include <string>

#include "Game/Scripts/UI/Main Menu/UIMainMenuButton.h"

namespace Platform::UI {
class Image;
}

namespace Kestrel {

class UIMainMenuToggle : public UIMainMenuButton {
public:
    // Scene data.
    Platform::Engine::Handle<Platform::UI::Image> stateImage;
    std::string enabledStateSprite;
    std::string disabledStateSprite;

    void OnButtonClicked() override;
    virtual bool IsStateActive() const = 0;
    virtual void SetIsStateActive(bool active) = 0;

    // Shows the sprite of the stored state (the kinds do it when the scene starts, so a state
    // remembered from an earlier run is what the player sees).
    void RefreshStateImage();

    std::string TypeName() const override { return "Kestrel::UIMainMenuToggle"; }
};

}  // namespace Kestrel
