// The main menu over a loaded level: a tap anywhere on it starts the level.
#pragma once

#include "Platform/Engine/Event.h"
#include "Platform/TemplateCore/UIPage.h"

namespace Kestrel {

class UIMainMenu : public Platform::TemplateCore::UIPage {
public:
    // Raised by a tap on the page; the game flow starts the level.
    Platform::Engine::Event<> OnTapToPlay;

    void PlayShowAnimation() override;
    void PlayHideAnimation() override;
    // The page's tap-to-play surface calls this.
    void TapToPlay();

    std::string TypeName() const override { return "Kestrel::UIMainMenu"; }
};

}  // namespace Kestrel
