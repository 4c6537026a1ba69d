// One kind of flying icons of the coin-fly effect: the look of its icons and its sounds, under
// the name the game asks for ("Coin").
#pragma once

#include <string>

#include "Platform/Engine/Math.h"

namespace Platform::TemplateCore {

struct FloatingCloudCase {
    std::string name;
    std::string iconSprite;
    Engine::Color iconColor = Engine::Color::White();
    Engine::Vector2 iconSize{96, 96};  // reference pixels
    float cloudRadius = 170.0f;        // reference pixels: how far the icons burst around the source
    std::string appearSound;           // sound list names; "" plays nothing
    std::string collectSound;
};

}  // namespace Platform::TemplateCore
