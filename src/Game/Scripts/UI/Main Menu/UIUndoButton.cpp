/*
 * Plays the base class's click sound, then asks the current level controller, if there is one, to
 * undo.
 */
#include "Game/Scripts/UI/Main Menu/UIUndoButton.h"

#include "Game/Scripts/Controllers/LevelController.h"

namespace Kestrel {

void UIUndoButton::Start() { ListenToClicks(); }

void UIUndoButton::OnButtonClicked() {
    UIMainMenuButton::OnButtonClicked();
    if (CoveRun::LevelController* level = CoveRun::LevelController::Instance()) level->Undo();
}

}  // namespace Kestrel
