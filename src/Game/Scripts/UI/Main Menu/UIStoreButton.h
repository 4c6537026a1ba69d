// Opens the skins store: the menu and the heads-up page give way to the store's page, and come
// back when the store closes.
#pragma once

#include <typeindex>

#include "Game/Scripts/UI/Main Menu/UIMainMenuButton.h"

namespace Platform::TemplateCore {
class UIPage;
}

namespace Kestrel {

class UIStoreButton : public UIMainMenuButton {
public:
    void Start() override;
    void OnButtonClicked() override;
    // Listener of the page manager's page-closed event while the store is open.
    void OnSkinsStoreClosed(Platform::TemplateCore::UIPage* page, std::type_index pageType);
    bool IsWaitingForStore() const { return pageClosedListener != 0; }

    void OnDestroy() override;

    std::string TypeName() const override { return "Kestrel::UIStoreButton"; }

private:
    void StopListening();
    int pageClosedListener = 0;
};

}  // namespace Kestrel
