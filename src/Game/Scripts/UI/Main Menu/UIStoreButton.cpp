#include "Game/Scripts/UI/Main Menu/UIStoreButton.h"

#include "Platform/Engine/Log.h"
#include "Platform/TemplateCore/StoreController.h"
#include "Platform/TemplateCore/UIController.h"
#include "Platform/TemplateCore/UIStore.h"
#include "Game/Scripts/UI/UIMainMenu.h"
#include "Game/Scripts/UI/UIPersistent.h"

namespace Kestrel {

using Platform::TemplateCore::UIController;
using Platform::TemplateCore::UIPage;
using Platform::TemplateCore::UIStore;

void UIStoreButton::Start() { ListenToClicks(); }

void UIStoreButton::OnButtonClicked() {
    // A press while the menu is closing or still under a page that animates out would open the
    // store under that page's return to the menu.
    UIMainMenu* menu = UIController::GetPage<UIMainMenu>();
    if (menu && (!menu->IsPageDisplayed() || menu->IsCoveredByAnotherPage())) return;
    UIMainMenuButton::OnButtonClicked();
    UIController* ui = UIController::Instance();
    if (!ui || !UIController::GetPage<UIStore>()) {
        // Hiding the menu with no store to come back from would leave the player on nothing.
        Platform::Engine::Log::Error("[UI Module] The skins store has no page; the menu stays.");
        return;
    }
    UIController::HidePage<UIMainMenu>();
    UIController::HidePage<CoveRun::UIPersistent>();
    if (pageClosedListener == 0) {
        Platform::Engine::Handle<UIStoreButton> self(this);
        pageClosedListener = ui->pageClosed.Add([self](UIPage* page, std::type_index type) {
            if (self) self->OnSkinsStoreClosed(page, type);
        });
    }
    Platform::TemplateCore::StoreController::Open();
}

void UIStoreButton::OnSkinsStoreClosed(UIPage* page, std::type_index pageType) {
    // The menu's and the heads-up page's own closings arrive here too.
    if (pageType != std::type_index(typeid(UIStore)) && !dynamic_cast<UIStore*>(page)) return;
    StopListening();
    UIMainMenu* menu = UIController::GetPage<UIMainMenu>();
    if (menu && menu->IsPageDisplayed()) {
        // The store closed before the menu finished sliding out: a show now would be dropped
        // (the page is still displayed), so it comes back once it has closed.
        UIController::HidePage<UIMainMenu>([] {
            UIController::ShowPage<UIMainMenu>();
            UIController::ShowPage<CoveRun::UIPersistent>();
        });
        return;
    }
    UIController::ShowPage<UIMainMenu>();
    UIController::ShowPage<CoveRun::UIPersistent>();
}

void UIStoreButton::StopListening() {
    if (UIController* ui = UIController::Instance(); ui && pageClosedListener != 0) ui->pageClosed.Remove(pageClosedListener);
    pageClosedListener = 0;
}

void UIStoreButton::OnDestroy() {
    StopListening();
    UIMainMenuButton::OnDestroy();
}

}  // namespace Kestrel
