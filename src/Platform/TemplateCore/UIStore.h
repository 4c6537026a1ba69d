// The skins store's own page. Its content (product grid, preview) is built with the screens.
#pragma once

#include "Platform/TemplateCore/UIPage.h"

namespace Platform::TemplateCore {

class UIStore : public UIPage {
public:
    void PlayShowAnimation() override { NotifyOpened(); }
    void PlayHideAnimation() override { NotifyClosed(); }
    std::string TypeName() const override { return "Platform::TemplateCore::UIStore"; }
};

}  // namespace Platform::TemplateCore
