// The page shown when a level is lost: retry, or skip for a rewarded video.
#pragma once

#include "Platform/TemplateCore/UIPage.h"

namespace Kestrel {

class UIGameOver : public Platform::TemplateCore::UIPage {
public:
    void PlayShowAnimation() override { NotifyOpened(); }
    void PlayHideAnimation() override { NotifyClosed(); }

    void OnRetryButtonPressed();

    std::string TypeName() const override { return "Kestrel::UIGameOver"; }
};

}  // namespace Kestrel
