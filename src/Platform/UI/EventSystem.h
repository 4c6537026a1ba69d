// Pointer routing for the UI: turns the frame's pointer state (Platform::Engine::Input) into
// UI notifications, before any component's Update, so UI elements take the pointer first.
//
// The app's frame, in this order:
//     Input::Queue...(...);      // window events or the headless script
//     Input::BeginFrame();       // applies them: down / held / up / position
//     world.Frame(dt);           // OnFrameStart of this system routes them, then Update ...
//
// Routing (one pointer, the primary button):
//   down  the topmost raycast target under the pointer (UITree order, read back to front:
//         canvases with input switched on, canvas groups that block raycasts, graphics with
//         raycastTarget, inside any RectMask). The press goes to the innermost object on the
//         path from that element to the root that has an active IPointerDownHandler; the
//         click and drag handlers are found the same way. Input::SetPointerCapturedByUI(true)
//         whenever the press lands on a UI element, handled or not.
//   move  past dragThreshold screen pixels from the press, a drag handler (a scroll view)
//         takes over: it gets OnBeginDrag, then OnDrag on each move; the pressed object gets
//         its pointer-up at once and no click follows.
//   up    OnPointerUp to the object that took the press (wherever the pointer is now), then
//         OnPointerClick when the release is over the same click handler, then OnEndDrag.
// A press that lands on no UI element routes nothing and leaves the capture flag alone.
#pragma once

#include "Platform/Engine/Math.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/WorldSystem.h"
#include "Platform/UI/PointerEventData.h"

namespace Platform::Engine {
class GameObject;
class World;
}  // namespace Platform::Engine

namespace Platform::UI {

class EventSystem final : public Engine::WorldSystem {
public:
    // Registers with `world` and unregisters when destroyed; it must not outlive the world.
    // Install() is the usual way: one instance per world, destroyed with it.
    explicit EventSystem(Engine::World& world);
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The world's event system, created and registered on first use.
    static EventSystem& Install(Engine::World& world);

    // While off, nothing is routed (a press in progress is released without a click).
    bool enabled = true;
    float dragThreshold = 10.0f;  // screen pixels the held pointer moves before a drag begins

    // The topmost raycast target under a screen point, or null.
    Engine::GameObject* RaycastTopmost(Engine::Vector2 p) const;
    // Whether the current press went down on a UI element.
    bool PressOnUI() const { return pressOnUI_; }
    // The object that took the current press, or null.
    Engine::GameObject* PressedObject() const { return pressed_.Get(); }
    bool Dragging() const { return dragging_; }

    void OnFrameStart() override;

private:
    void BeginPress(Engine::Vector2 position);
    void MovePress(Engine::Vector2 position);
    void EndPress(Engine::Vector2 position, bool allowClick);
    PointerEventData MakeData(Engine::Vector2 position) const;

    Engine::World& world_;
    bool pressActive_ = false;
    bool pressOnUI_ = false;
    bool dragging_ = false;
    bool eligibleForClick_ = false;
    Engine::Vector2 pressPosition_;
    Engine::Vector2 lastPosition_;
    Engine::Vector2 delta_;
    Engine::Handle<Engine::GameObject> hit_;
    Engine::Handle<Engine::GameObject> pressed_;
    Engine::Handle<Engine::GameObject> clickTarget_;
    Engine::Handle<Engine::GameObject> dragTarget_;
};

}  // namespace Platform::UI
