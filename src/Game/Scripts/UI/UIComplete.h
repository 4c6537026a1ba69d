// The page shown when a level is won: stars, the coins picked, replay and continue.
#pragma once

#include "Platform/TemplateCore/UIPage.h"

namespace Kestrel {

class UIComplete : public Platform::TemplateCore::UIPage {
public:
    void PlayShowAnimation() override { NotifyOpened(); }
    void PlayHideAnimation() override { NotifyClosed(); }

    void SetStarsAmount(int stars) { starsAmount = stars; }
    int StarsAmount() const { return starsAmount; }

    // The page's buttons.
    void OnContinueButtonPressed();
    void OnReplayButtonPressed();

    std::string TypeName() const override { return "Kestrel::UIComplete"; }

private:
    int starsAmount = 1;
};

}  // namespace Kestrel
