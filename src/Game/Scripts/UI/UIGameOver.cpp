#include "UI/UIGameOver.h"

#include "Controllers/GameController.h"

namespace Kestrel {

void UIGameOver::OnRetryButtonPressed() {
    if (!IsPageDisplayed()) return;
    if (auto* gc = CoveRun::GameController::Instance()) gc->OnLevelFailedPanelClosed();
}

}  // namespace Kestrel
