// The player's view laid over the level in the editor: the HUD (level badge, coin balance), the
// main menu's buttons and tap-to-play text, the game page's undo and skip buttons and the
// banner, drawn as outlined boxes where the player's screen shows them, so a designer sees what
// a swimmer or a coin would hide under.
//
// The boxes are the game's own layout on its 1080x1920 reference screen (GameScene's HUD, menu
// and game page, the ads SDK's banner strip); a test builds the real game and checks each box
// against the element the player sees.
#pragma once

#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"
#include "Platform/UI/Rect.h"

namespace Platform::UI {
class Image;
class Text;
}  // namespace Platform::UI

namespace App::Editor {

class EditorScene;

class PlayerViewOverlay {
public:
    struct Element {
        const char* objectName;  // the game's UI object
        const char* caption;
        const char* group;       // "hud", "menu", "game", "banner"
        Platform::UI::Rect reference;  // reference pixels of the player's screen, origin bottom-left
    };
    static const std::vector<Element>& Elements();
    // An element's rect on the sea plane: x and z world units of the game's camera.
    static Platform::UI::Rect WorldRect(const Element& element);

    // Builds the boxes under `parent` (a canvas drawn over the sea).
    explicit PlayerViewOverlay(Platform::Engine::GameObject* parent);
    // Places the boxes for the editor's camera; hidden when `shown` is false.
    void Refresh(const EditorScene& scene, bool shown, int levelNumber);

private:
    struct Box {
        const Element* element;
        Platform::UI::Image* fill;
        Platform::UI::Text* caption;
    };
    Platform::Engine::GameObject* root_;
    std::vector<Box> boxes_;
};

}  // namespace App::Editor
