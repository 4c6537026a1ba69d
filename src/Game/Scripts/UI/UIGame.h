// The page shown while the player draws and the boat sails: undo, skip and the tutorial hand.
#pragma once

#include "Platform/TemplateCore/UIPage.h"

namespace Kestrel {

class UIGame : public Platform::TemplateCore::UIPage {
public:
    // Seconds of scaled time between a hide request and the page reporting closed.
    static constexpr float HIDE_DELAY = 0.3f;

    void Initialise() override {}
    void PlayShowAnimation() override;
    void PlayHideAnimation() override;

    void HideTutorial();
    bool IsTutorialShown() const { return tutorialShown; }
    void FadeButtons();
    void UnfadeButtons();
    bool AreButtonsFaded() const;

    std::string TypeName() const override { return "Kestrel::UIGame"; }

private:
    bool tutorialShown = false;
    bool faded = false;
};

}  // namespace Kestrel
