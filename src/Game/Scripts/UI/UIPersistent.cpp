#include "UI/UIPersistent.h"

namespace Kestrel::CoveRun {

void UIPersistent::ShowCoins() { coinsShown = true; }

void UIPersistent::HideCoins() { coinsShown = false; }

void UIPersistent::UpdateLevelText(int number) { levelTextValue = std::string(LEVEL_PREFIX) + std::to_string(number); }

}  // namespace Kestrel::CoveRun
