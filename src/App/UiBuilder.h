// Small helpers that build UI objects the way a scene file would describe them.
#pragma once

#include <functional>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"
#include "Platform/UI/Rect.h"

namespace Platform::UI {
class Button;
class Image;
class Text;
class RectTransform;
}  // namespace Platform::UI

namespace App::UiBuilder {

using Platform::Engine::Color;
using Platform::Engine::GameObject;
using Platform::Engine::Vector2;

// Anchor presets in 0..1 of the parent (x right, y up as on a canvas).
struct Anchor {
    Vector2 min{0.5f, 0.5f};
    Vector2 max{0.5f, 0.5f};
    static Anchor Center() { return {}; }
    static Anchor Fill() { return {{0, 0}, {1, 1}}; }
    static Anchor At(float x, float y) { return {{x, y}, {x, y}}; }
};

// A page root: canvas, input switch, canvas group, full-screen rect.
GameObject* Page(const std::string& name, GameObject* parent, int sortingOrder);
Platform::UI::RectTransform* Rect(GameObject* go, Anchor anchor, Vector2 position, Vector2 size);
GameObject* Panel(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, Vector2 size, Color color,
                  const std::string& sprite = "RoundedRect");
Platform::UI::Text* Label(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, Vector2 size,
                          const std::string& text, float fontSize, Color color);
Platform::UI::Button* MakeButton(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, Vector2 size,
                                 Color color, const std::string& caption, std::function<void()> onClick);

}  // namespace App::UiBuilder
