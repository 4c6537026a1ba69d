// A scroll view: a viewport (its own rect unless set) that shows part of a larger content
// rect, moved by dragging, with inertia after release. Movement is clamped: the content never
// leaves a gap at either end; content smaller than the viewport rests where its pivot puts it
// (a top-pivoted list stays at the top).
//
// Normalized positions run 0..1: vertical 1 = top of the content in view, 0 = bottom;
// horizontal 0 = left edge in view, 1 = right edge. Setting one is clamped to 0..1 and stops
// any inertia. Inertia runs on unscaled time, so a paused game still scrolls its menus.
#pragma once

#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Event.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Object.h"
#include "Platform/UI/IBeginDragHandler.h"
#include "Platform/UI/IDragHandler.h"
#include "Platform/UI/IEndDragHandler.h"
#include "Platform/UI/Rect.h"

namespace Platform::UI {

class RectTransform;

class ScrollRect : public Engine::Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    Engine::Handle<RectTransform> content;
    Engine::Handle<RectTransform> viewport;  // empty: this object's own rect
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    // Share of the velocity kept after one second of coasting.
    float decelerationRate = 0.135f;
    // Raised with the normalized position whenever the content moves.
    Engine::Event<Engine::Vector2> onValueChanged;

    Engine::Vector2 NormalizedPosition() const { return {HorizontalNormalizedPosition(), VerticalNormalizedPosition()}; }
    void SetNormalizedPosition(Engine::Vector2 position);
    float HorizontalNormalizedPosition() const { return NormalizedOnAxis(0); }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedOnAxis(0, value); }
    float VerticalNormalizedPosition() const { return NormalizedOnAxis(1); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedOnAxis(1, value); }

    // Reference pixels per second of the content, while coasting.
    Engine::Vector2 Velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {0, 0}; }
    bool IsDragging() const { return dragging_; }

    void OnBeginDrag(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;
    void OnEndDrag(const PointerEventData& eventData) override;
    void LateUpdate() override;
    void OnDisable() override;

    std::string TypeName() const override { return "Platform::UI::ScrollRect"; }

private:
    RectTransform* ViewRect() const;
    float NormalizedOnAxis(int axis) const;
    void SetNormalizedOnAxis(int axis, float value);
    // Moves the content to `anchored`, clamped to the viewport; true when it moved.
    bool MoveContentTo(Engine::Vector2 anchored);
    // The screen-pixel pointer in the content parent's layout space (reference pixels, y up).
    Engine::Vector2 PointerInContentSpace(Engine::Vector2 screen) const;
    // How far the content's rect has to move to sit inside the clamping range.
    Engine::Vector2 ClampOffset(const Rect& contentRect, const Rect& viewRect) const;

    bool dragging_ = false;
    Engine::Vector2 pointerStart_;
    Engine::Vector2 contentStart_;
    Engine::Vector2 velocity_;
    Engine::Vector2 previousPosition_;
    bool hasPrevious_ = false;
};

}  // namespace Platform::UI
