/*
 * Flips the state through the virtual getter and setter, then reads it again for the sprite, so
 * the image follows what was stored.
 */
#include "Game/Scripts/UI/Main Menu/UIMainMenuToggle.h"

#include "Platform/UI/Image.h"

namespace Kestrel {

void UIMainMenuToggle::OnButtonClicked() {
    UIMainMenuButton::OnButtonClicked();
    SetIsStateActive(!IsStateActive());
    RefreshStateImage();
}

void UIMainMenuToggle::RefreshStateImage() {
    if (Platform::UI::Image* image = stateImage.Get()) image->sprite = IsStateActive() ? enabledStateSprite : disabledStateSprite;
}

}  // namespace Kestrel
