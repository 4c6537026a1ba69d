// Reports a loyalty action of the player to the hub backend; a scene binds UpdateLoyaltyPoints
// to a control. Nothing happens on its own.
#pragma once

#include <string>

#include "Platform/Engine/Component.h"

class LoyaltyPointsManager : public Platform::Engine::Component {
public:
    static constexpr const char* LOYALTY_ACTION = "jelly_link_level_completed";

    void UpdateLoyaltyPoints();

    std::string TypeName() const override { return "LoyaltyPointsManager"; }
};
