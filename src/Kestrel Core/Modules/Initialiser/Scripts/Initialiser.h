// Starts the application from the start-up scene: creates the single managers that live for
// the whole run and loads the game scene behind the loading screen.
#pragma once

#include <string>

#include "Platform/Engine/Component.h"

namespace Kestrel {

class Initialiser : public Platform::Engine::Component {
public:
    // The scene loaded after start-up.
    std::string gameSceneName = "Game";

    void Awake() override;
    void Start() override;
    // Losing focus is the last moment a phone app is sure to run: the player's progress is
    // written then (and when the desktop window closes).
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;

    std::string TypeName() const override { return "Kestrel::Initialiser"; }
};

}  // namespace Kestrel
