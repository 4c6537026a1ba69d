#include "UI/Main Menu/UIUndoButton.h"

#include "Controllers/LevelController.h"

namespace Kestrel {

void UIUndoButton::Start() { ListenToClicks(); }

void UIUndoButton::OnButtonClicked() {
    UIMainMenuButton::OnButtonClicked();
    if (CoveRun::LevelController* level = CoveRun::LevelController::Instance()) level->Undo();
}

}  // namespace Kestrel
