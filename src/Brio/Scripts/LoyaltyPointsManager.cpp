#include "Brio/Scripts/LoyaltyPointsManager.h"

#include "Brio/Scripts/HubloDataManager.h"

void LoyaltyPointsManager::UpdateLoyaltyPoints() {
    Brio::HubloDataManager* hub = Brio::HubloDataManager::instance();
    if (!hub) return;
    // The answer carries nothing the game shows.
    hub->UpdateCounter(LOYALTY_ACTION, [](const std::optional<std::string>&) {}, 1);
}
