/*
 * Keeps the level label's text and the coins panel's visibility. Both are also stored in members,
 * so the getters answer even when a scene handle is empty.
 */
#include "Game/Scripts/UI/UIPersistent.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/TemplateCore/CurrencyPanel.h"
#include "Platform/TemplateCore/UISafeArea.h"
#include "Platform/UI/Text.h"

namespace Kestrel::CoveRun {

void UIPersistent::Initialise() {
    if (Platform::TemplateCore::CurrencyPanel* panel = coinsPanel.Get()) panel->Initialise();
    Platform::TemplateCore::UISafeArea::Register(safeArea.Get());
}

void UIPersistent::ShowCoins() {
    coinsShown = true;
    if (coinsPanel) {
        coinsPanel->gameObject().SetActive(true);
        coinsPanel->Redraw();
    }
}

void UIPersistent::HideCoins() {
    coinsShown = false;
    if (coinsPanel) coinsPanel->gameObject().SetActive(false);
}

void UIPersistent::UpdateLevelText(int number) {
    // The number 7 gives "LEVEL 7"; the value is stored before the label is looked for, so
    // LevelText() is current without one.
    levelTextValue = std::string(LEVEL_PREFIX) + std::to_string(number);
    if (levelText) levelText->text = levelTextValue;
}

}  // namespace Kestrel::CoveRun
