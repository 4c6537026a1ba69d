/*
 * Keeps no state of its own: the toggle base reads and writes AudioController's vibration setting,
 * and Start shows the matching sprite.
 */
#include "Game/Scripts/UI/Main Menu/UIVibrationButton.h"

#include "Platform/TemplateCore/AudioController.h"

namespace Kestrel {

using Platform::TemplateCore::AudioController;

void UIVibrationButton::Start() {
    ListenToClicks();
    RefreshStateImage();
}

bool UIVibrationButton::IsStateActive() const { return AudioController::IsVibrationActive(); }

void UIVibrationButton::SetIsStateActive(bool active) { AudioController::SetVibrationActive(active); }

}  // namespace Kestrel
