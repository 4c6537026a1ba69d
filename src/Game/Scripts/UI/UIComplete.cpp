#include "UI/UIComplete.h"

#include "Controllers/GameController.h"

namespace Kestrel {

void UIComplete::OnContinueButtonPressed() {
    if (!IsPageDisplayed()) return;
    if (auto* gc = CoveRun::GameController::Instance()) gc->OnLevelCompletePanelClosed();
}

void UIComplete::OnReplayButtonPressed() {
    if (!IsPageDisplayed()) return;
    if (auto* gc = CoveRun::GameController::Instance()) gc->OnReplayButtonPressed();
}

}  // namespace Kestrel
