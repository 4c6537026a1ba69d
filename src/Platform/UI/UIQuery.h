// Look-ups for the headless driver and tests: where on screen a named UI element can be
// pressed. An element counts only while a player could see it: its object is active, every
// canvas above is enabled, the canvas groups above leave it some alpha, and part of its rect
// lies on screen (inside its RectMasks and the viewport). Among several visible elements of
// one name the topmost wins. Pressing the returned point goes through normal routing, so
// something drawn over the element takes the press instead, as it would for a player.
#pragma once

#include <optional>
#include <string_view>

#include "Platform/Engine/Math.h"
#include "Platform/UI/Rect.h"

namespace Platform::Engine {
class GameObject;
class World;
}  // namespace Platform::Engine

namespace Platform::UI {

class UIQuery {
public:
    struct Found {
        Engine::GameObject* object = nullptr;
        Rect visibleScreenRect;        // screen pixels, the part that can be seen
        Engine::Vector2 screenCenter;  // centre of that part
        bool raycastable = false;      // the element itself would take a press
        bool interactable = false;     // the canvas groups above allow interaction
    };

    static std::optional<Found> FindVisible(Engine::World& world, std::string_view objectName);
    // The screen point to press for `objectName`, or none when no such element is visible.
    static std::optional<Engine::Vector2> ScreenCenter(Engine::World& world, std::string_view objectName);
    static std::optional<Engine::Vector2> ScreenCenter(std::string_view objectName);
    static bool IsVisible(Engine::World& world, const Engine::GameObject& object);
};

}  // namespace Platform::UI
