#include "Game/Scripts/UI/Main Menu/UISoundButton.h"

#include "Platform/TemplateCore/AudioController.h"

namespace Kestrel {

using Platform::TemplateCore::AudioController;

void UISoundButton::Start() {
    ListenToClicks();
    RefreshStateImage();
}

// The stored value is read afresh every time: the preferences are the single truth.
bool UISoundButton::IsStateActive() const { return AudioController::GetVolume() >= AudioController::MUTED_BELOW; }

void UISoundButton::SetIsStateActive(bool active) { AudioController::SetVolume(active ? 1.0f : 0.0f); }

}  // namespace Kestrel
