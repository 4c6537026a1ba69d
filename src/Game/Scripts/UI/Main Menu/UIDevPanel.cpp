/*
 * Passes the level buttons' presses straight on to GameController; hiding deactivates the panel's
 * whole game object, and nothing here shows it again.
 */
#include "Game/Scripts/UI/Main Menu/UIDevPanel.h"

#include "Game/Scripts/Controllers/GameController.h"
#include "Platform/Engine/GameObject.h"

namespace Kestrel::CoveRun {

void UIDevPanel::FirstLevelButton() { GameController::FirstLevelDev(); }

void UIDevPanel::PrevLevelButton() { GameController::PrevLevelDev(); }

void UIDevPanel::NextLevelButton() { GameController::NextLevelDev(); }

void UIDevPanel::HideButton() { gameObject().SetActive(false); }

}  // namespace Kestrel::CoveRun
