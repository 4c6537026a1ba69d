/*
 * Runs one press at a time as a small state machine, driven by OnFrameStart. BeginPress raycasts
 * once and fixes the press, click and drag targets, MovePress may turn the press into a drag, and
 * EndPress sends the closing notifications and clears everything. Targets are held as handles and
 * looked up again before use, because a handler may destroy objects in the middle of a press. Each
 * notification gets event data built from the shared press fields, so those fields must be up to
 * date before MakeData is called.
 */
#include "Platform/UI/EventSystem.h"

#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/World.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/IBeginDragHandler.h"
#include "Platform/UI/IDragHandler.h"
#include "Platform/UI/IEndDragHandler.h"
#include "Platform/UI/IPointerClickHandler.h"
#include "Platform/UI/IPointerDownHandler.h"
#include "Platform/UI/IPointerUpHandler.h"
#include "Platform/UI/UITree.h"

namespace Platform::UI {

using Engine::GameObject;
using Engine::Handle;
using Engine::Input;
using Engine::Vector2;

namespace {

// Handler interfaces are not components, so each component is cross-cast to H. Inactive ones do
// not count, which lets the search go on to an ancestor.
template <class H>
bool HasHandler(const GameObject& go) {
    for (const auto& c : go.Components()) {
        if (c->IsAlive() && c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    }
    return false;
}

// The innermost object from `start` up to the root with an active handler of kind H.
template <class H>
GameObject* FindHandlerObject(GameObject* start) {
    for (Engine::Transform* t = start ? &start->GetTransform() : nullptr; t; t = t->Parent()) {
        GameObject& go = t->gameObject();
        if (go.IsAlive() && HasHandler<H>(go)) return &go;
    }
    return nullptr;
}

// Calls every active handler of kind H on `target`; a handler may destroy anything.
template <class H, class Call>
bool Execute(GameObject* target, Call call) {
    if (!target || !target->IsAlive()) return false;
    // Handles are collected first because a callback may add or remove components, which would
    // invalidate iteration over the live list.
    std::vector<Handle<Engine::Component>> snapshot;
    for (const auto& c : target->Components()) {
        if (dynamic_cast<H*>(c.get())) snapshot.emplace_back(c.get());
    }
    bool any = false;
    for (auto& h : snapshot) {
        Engine::Component* c = h.Get();
        // Checked just before the call, since an earlier handler in this loop may have destroyed
        // or disabled this component.
        if (!c || !c->IsActiveAndEnabled()) continue;
        call(*dynamic_cast<H*>(c));
        any = true;
    }
    return any;
}

}  // namespace

// The world keeps this object's address until the destructor removes it, so the instance must stay
// in place.
EventSystem::EventSystem(Engine::World& world) : world_(world) { world_.AddSystem(this); }

EventSystem::~EventSystem() { world_.RemoveSystem(this); }

EventSystem& EventSystem::Install(Engine::World& world) { return world.Service<EventSystem>(); }

GameObject* EventSystem::RaycastTopmost(Vector2 p) const {
    const std::vector<UIElement> elements = UITree::Collect(world_);
    // Elements come back to front, so walking in reverse makes the first match the topmost.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        // A rejected element is skipped rather than ending the search, so the pointer reaches
        // whatever lies behind it.
        if (!it->graphic || !it->graphic->raycastTarget || !it->raycastable) continue;
        if (!it->screenRect.Contains(p)) continue;
        if (it->clip && !it->clip->Contains(p)) continue;
        return it->object;
    }
    return nullptr;
}

// Handles are resolved here, so an object destroyed since the press began appears as null in the
// data.
PointerEventData EventSystem::MakeData(Vector2 position) const {
    PointerEventData d;
    d.position = position;
    d.pressPosition = pressPosition_;
    d.delta = delta_;
    d.pointerCurrentRaycast = hit_.Get();
    d.pointerPress = pressed_.Get();
    d.pointerDrag = dragTarget_.Get();
    d.eligibleForClick = eligibleForClick_;
    d.dragging = dragging_;
    return d;
}

void EventSystem::OnFrameStart() {
    if (!enabled) {
        // Released at the last routed position, because the current pointer is not read while the
        // system is off.
        if (pressActive_) EndPress(lastPosition_, false);
        return;
    }
    const Vector2 position = Input::PointerPosition();
    if (Input::GetPointerDown()) {
        // A second press without a release (a lost up): end the old one quietly first.
        if (pressActive_) EndPress(lastPosition_, false);
        BeginPress(position);
    } else if (pressActive_ && Input::GetPointer()) {
        MovePress(position);
    }
    // Not an else branch: a down and up within one frame must still run as a complete press.
    if (Input::GetPointerUp() && pressActive_) {
        // Moving first lets a quick swipe that ends in this frame cross the drag threshold before
        // the click is judged.
        MovePress(position);
        EndPress(position, true);
    }
}

void EventSystem::BeginPress(Vector2 position) {
    pressActive_ = true;
    dragging_ = false;
    eligibleForClick_ = true;
    // Both start at the same point, so the first move's delta is measured from the press.
    pressPosition_ = lastPosition_ = position;
    delta_ = {0, 0};
    GameObject* hit = RaycastTopmost(position);
    hit_.Reset(hit);
    pressOnUI_ = hit != nullptr;
    pressed_.Reset();
    clickTarget_.Reset();
    dragTarget_.Reset();
    if (!hit) return;
    Input::SetPointerCapturedByUI(true);

    GameObject* downTarget = FindHandlerObject<IPointerDownHandler>(hit);
    GameObject* clickTarget = FindHandlerObject<IPointerClickHandler>(hit);
    // Kept apart from the pressed object, since the nearest down handler and the nearest click
    // handler can be different objects.
    clickTarget_.Reset(clickTarget);
    dragTarget_.Reset(FindHandlerObject<IDragHandler>(hit));
    // Without a down handler the click handler's object counts as pressed. It then gets
    // OnPointerUp only if it also implements that interface.
    pressed_.Reset(downTarget ? downTarget : clickTarget);
    if (downTarget) {
        const PointerEventData d = MakeData(position);
        Execute<IPointerDownHandler>(downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    }
}

void EventSystem::MovePress(Vector2 position) {
    // The delta needs the old position, so it is taken before lastPosition_ is overwritten.
    delta_ = position - lastPosition_;
    lastPosition_ = position;
    GameObject* drag = dragTarget_.Get();
    if (!drag) return;
    // Distance is measured from the press point, so slow movement adds up over frames. With a
    // threshold of 10, an offset of (6, 8) has length 10 and starts the drag, while (6, 7) is
    // about 9.2 and does not.
    if (!dragging_ && (position - pressPosition_).Length() >= dragThreshold) {
        dragging_ = true;
        {
            const PointerEventData d = MakeData(position);
            Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        }
        // The drag takes the press over: whatever was pressed is released without a click.
        if (GameObject* pressed = pressed_.Get(); pressed && pressed != drag) {
            // Cleared before MakeData so that the pointer-up data already reports the click as
            // lost.
            eligibleForClick_ = false;
            const PointerEventData d = MakeData(position);
            Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            // Emptied so that EndPress does not send this object a second OnPointerUp.
            pressed_.Reset();
        }
    }
    // The frame that starts a drag can also send OnDrag, so the movement that crossed the
    // threshold is not lost. A still pointer sends nothing.
    if (dragging_ && (delta_.x != 0 || delta_.y != 0)) {
        // Looked up again because the handlers just called may have destroyed the drag object.
        if (GameObject* target = dragTarget_.Get()) {
            const PointerEventData d = MakeData(position);
            Execute<IDragHandler>(target, [&](IDragHandler& h) { h.OnDrag(d); });
        }
    }
}

void EventSystem::EndPress(Vector2 position, bool allowClick) {
    if (GameObject* pressed = pressed_.Get()) {
        const PointerEventData d = MakeData(position);
        Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    }
    if (allowClick && eligibleForClick_) {
        GameObject* target = clickTarget_.Get();
        // Raycasts afresh after OnPointerUp has run, so changes made there count. Click handler
        // objects are compared, not the graphics hit, so pressing a button's label and releasing
        // on its icon is still a click.
        if (target && FindHandlerObject<IPointerClickHandler>(RaycastTopmost(position)) == target) {
            PointerEventData d = MakeData(position);
            d.clickCount = 1;
            Execute<IPointerClickHandler>(target, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
        }
    }
    if (dragging_) {
        if (GameObject* drag = dragTarget_.Get()) {
            const PointerEventData d = MakeData(position);
            Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
        }
    }
    // Cleared last, because the notifications above read these fields through MakeData.
    pressActive_ = false;
    pressOnUI_ = false;
    dragging_ = false;
    eligibleForClick_ = false;
    hit_.Reset();
    pressed_.Reset();
    clickTarget_.Reset();
    dragTarget_.Reset();
}

}  // namespace Platform::UI
