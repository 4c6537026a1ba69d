// The game page's undo: clears the drawn route so the player can draw again.
#pragma once

#include "Game/Scripts/UI/Main Menu/UIMainMenuButton.h"

namespace Kestrel {

class UIUndoButton : public UIMainMenuButton {
public:
    void Start() override;
    void OnButtonClicked() override;

    std::string TypeName() const override { return "Kestrel::UIUndoButton"; }
};

}  // namespace Kestrel
