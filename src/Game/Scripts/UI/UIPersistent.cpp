#include "UI/UIPersistent.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/UI/Text.h"

namespace Kestrel::CoveRun {

void UIPersistent::ShowCoins() {
    coinsShown = true;
    if (coinsPanel) coinsPanel->SetActive(true);
}

void UIPersistent::HideCoins() {
    coinsShown = false;
    if (coinsPanel) coinsPanel->SetActive(false);
}

void UIPersistent::UpdateLevelText(int number) {
    levelTextValue = std::string(LEVEL_PREFIX) + std::to_string(number);
    if (levelText) levelText->text = levelTextValue;
}

}  // namespace Kestrel::CoveRun
