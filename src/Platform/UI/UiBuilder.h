// The one set of helpers that build UI objects the way a scene file would describe them: the
// game's pages, the store's tiles, the ad creatives, the ad break and the editor all use it.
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

namespace Platform::UI::UiBuilder {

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
// A canvas above the pages that takes no input (effects, overlays).
GameObject* Overlay(const std::string& name, GameObject* parent, int sortingOrder);
// An empty element (a container, a slot).
GameObject* Element(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, Vector2 size,
                    Vector2 pivot = {0.5f, 0.5f});
Platform::UI::RectTransform* Rect(GameObject* go, Anchor anchor, Vector2 position, Vector2 size);
GameObject* Panel(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, Vector2 size, Color color,
                  const std::string& sprite = "RoundedRect");
Platform::UI::Text* Label(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, Vector2 size,
                          const std::string& text, float fontSize, Color color);
// An image that lets taps through unless `raycast` is set.
Platform::UI::Image* MakeImage(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, Vector2 size,
                               const std::string& sprite, Color color, bool raycast = false);
// Makes `image` fill vertically from its top (panels that unroll downwards).
void FillFromTop(Platform::UI::Image* image);
// A button of `sprite` with an icon in it (and a caption beside the icon when given).
Platform::UI::Button* IconButton(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, Vector2 size,
                                 const std::string& sprite, Color color, const std::string& icon,
                                 const std::string& caption = {}, std::function<void()> onClick = {});
Platform::UI::Button* MakeButton(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, Vector2 size,
                                 Color color, const std::string& caption, std::function<void()> onClick);

}  // namespace Platform::UI::UiBuilder
