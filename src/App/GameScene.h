// Assembles the game's scenes from object templates and components, as the editor's scene
// data would: the camera over the sea, the pools, the controllers holder and the pages.
#pragma once

#include "Game/Scripts/LevelsSystem/LevelsDatabase.h"

namespace Platform::Engine {
class GameObject;
}

namespace App {

class GameScene {
public:
    static constexpr const char* STARTUP_SCENE = "Startup";
    static constexpr const char* GAME_SCENE = "Game";

    // Half the visible height of the sea in world units for a 9:16 portrait screen.
    static constexpr float CAMERA_ORTHOGRAPHIC_SIZE = 9.6f;
    static constexpr float CAMERA_HEIGHT = 30.0f;  // world units above the sea

    // Registers both scenes with the current world. `database` must outlive the world.
    static void Register(Kestrel::CoveRun::LevelsDatabase* database);

    // The game scene alone (tests build it without the start-up scene).
    static void BuildGameScene(Kestrel::CoveRun::LevelsDatabase* database);

    // The HUD, the five game pages, the store and the coin-fly overlay under `uiRoot` (which
    // carries the page manager); the level checker reads the real layout from them.
    static Platform::Engine::GameObject* BuildPages(Platform::Engine::GameObject* uiRoot);
};

}  // namespace App
