#include "UI/UIMainMenu.h"

#include "Platform/Engine/Log.h"
#include "Platform/TemplateCore/UIController.h"
#include "UI/UIPersistent.h"

namespace Kestrel {

void UIMainMenu::PlayShowAnimation() {
    if (auto* hud = Platform::TemplateCore::UIController::GetPage<CoveRun::UIPersistent>()) hud->ShowCoins();
    NotifyOpened();
}

void UIMainMenu::PlayHideAnimation() { NotifyClosed(); }

void UIMainMenu::TapToPlay() {
    if (!IsPageDisplayed()) return;
    OnTapToPlay.Invoke();
}

}  // namespace Kestrel
