/*
 * Scrolls content inside a view by dragging, by coasting after release and by normalized position.
 * OnBeginDrag records where pointer and content start, OnDrag places the content relative to that,
 * and LateUpdate measures the speed during the drag and spends it afterwards. These paths go
 * through MoveContentTo, which clamps the position and reports changes, while the normalized
 * setters write the position directly. The velocity is shared by all of them and is cleared on an
 * axis that reaches its end.
 */
#include "Platform/UI/ScrollRect.h"

#include <cmath>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/World.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"

namespace Platform::UI {

using Engine::Vector2;

namespace {
float& On(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float On(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float MinOn(const Rect& r, int axis) { return axis == 0 ? r.XMin() : r.YMin(); }
float SizeOn(const Rect& r, int axis) { return axis == 0 ? r.width : r.height; }
}  // namespace

RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

// Returns the correction to add to the content's position, zero on an axis that cannot scroll. It
// reads the content's pivot without a null test, so the caller must have checked the content
// first, as MoveContentTo does.
Vector2 ScrollRect::ClampOffset(const Rect& c, const Rect& v) const {
    Vector2 offset{0, 0};
    const RectTransform* rt = content.Get();
    for (int axis = 0; axis < 2; ++axis) {
        if (axis == 0 ? !horizontal : !vertical) continue;
        float lo = MinOn(c, axis), hi = lo + SizeOn(c, axis);
        const float extra = SizeOn(v, axis) - SizeOn(c, axis);
        if (extra > 0) {
            // Smaller than the view: grow the clamping box about the content's pivot.
            const float p = On(rt->pivot, axis);
            // The box now has exactly the view's size, so only one position fits. Content of 300
            // in a view of 500 with pivot 1 lowers lo by 200 and leaves hi, which holds the
            // content's maximum edge against the view's.
            lo -= extra * p;
            hi += extra * (1 - p);
        }
        const float vLo = MinOn(v, axis), vHi = vLo + SizeOn(v, axis);
        // A gap at the minimum edge is closed first: content starting at 40 in a view starting at
        // 0 is moved by -40.
        if (lo > vLo) {
            On(offset, axis) = vLo - lo;
        } else if (hi < vHi) {
            On(offset, axis) = vHi - hi;
        }
    }
    return offset;
}

bool ScrollRect::MoveContentTo(Vector2 anchored) {
    RectTransform* c = content.Get();
    RectTransform* v = ViewRect();
    if (!c || !v) return false;
    const Vector2 before = c->anchoredPosition;
    if (!horizontal) anchored.x = before.x;
    if (!vertical) anchored.y = before.y;
    // The unclamped position has to be stored first, because LayoutRect resolves from this field.
    c->anchoredPosition = anchored;
    // Layout rects move one for one with the anchored position (both unscaled).
    const Vector2 offset = ClampOffset(c->LayoutRect(), v->LayoutRect());
    c->anchoredPosition = c->anchoredPosition + offset;
    for (int axis = 0; axis < 2; ++axis) {
        if (On(offset, axis) != 0) On(velocity_, axis) = 0;  // stopped by the end of the list
    }
    // Compared after clamping, so pushing against an end of the list raises no event.
    const bool moved = !(c->anchoredPosition == before);
    if (moved) onValueChanged.Invoke(NormalizedPosition());
    return moved;
}

float ScrollRect::NormalizedOnAxis(int axis) const {
    const RectTransform* c = content.Get();
    const RectTransform* v = ViewRect();
    if (!c || !v) return 0.0f;
    const Rect cr = c->LayoutRect(), vr = v->LayoutRect();
    const float hidden = SizeOn(cr, axis) - SizeOn(vr, axis);
    const float shift = MinOn(vr, axis) - MinOn(cr, axis);
    // Content that fits has no range to divide by, so the answer is one of the two ends; the small
    // tolerance absorbs rounding in the edges.
    if (hidden <= 0) return shift > 0.001f ? 1.0f : 0.0f;
    // Zero means the minimum edges meet, which on y is the bottom of the list. Content 1500 in a
    // view of 500 hides 1000, so a shift of 250 reads as 0.25.
    return Engine::Mathf::Clamp01(shift / hidden);
}

void ScrollRect::SetNormalizedOnAxis(int axis, float value) {
    RectTransform* c = content.Get();
    RectTransform* v = ViewRect();
    if (!c || !v) return;
    value = std::isnan(value) ? 0.0f : Engine::Mathf::Clamp01(value);
    On(velocity_, axis) = 0;
    const Rect cr = c->LayoutRect(), vr = v->LayoutRect();
    const float hidden = SizeOn(cr, axis) - SizeOn(vr, axis);
    // With nothing hidden the position stays and no event is raised, though the velocity on this
    // axis is already cleared.
    if (hidden <= 0) return;
    // Inverse of NormalizedOnAxis: the content's minimum edge goes the given share of the hidden
    // length below the view's.
    const float targetMin = MinOn(vr, axis) - value * hidden;
    Vector2 anchored = c->anchoredPosition;
    On(anchored, axis) += targetMin - MinOn(cr, axis);
    // Setting a position is allowed on either axis, even one the player cannot drag.
    c->anchoredPosition = anchored;
    onValueChanged.Invoke(NormalizedPosition());
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
    // Each axis can raise its own event, so a listener may first see the new x together with the
    // old y.
    SetNormalizedOnAxis(0, position.x);
    SetNormalizedOnAxis(1, position.y);
}

Vector2 ScrollRect::PointerInContentSpace(Vector2 screen) const {
    const Vector2 ref = Canvas::ScreenToReference(screen);
    const RectTransform* c = content.Get();
    if (!c) return ref;
    // Undo the scales of the content's ancestors so a drag moves the list under the finger.
    Rect parentRect;
    RectTransform::Mapping m;
    // ParentFrame leaves out the content's own scale, which is right here because anchoredPosition
    // is measured in the parent's layout space.
    RectTransform::ParentFrame(c->gameObject(), parentRect, m);
    // An axis scaled to zero cannot be inverted, so its value passes through unchanged.
    auto inv = [](float v, float s, float o) { return s != 0 ? (v - o) / s : v; };
    return {inv(ref.x, m.scale.x, m.offset.x), inv(ref.y, m.scale.y, m.offset.y)};
}

void ScrollRect::OnBeginDrag(const PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left || !content) return;
    dragging_ = true;
    velocity_ = {0, 0};
    pointerStart_ = PointerInContentSpace(eventData.position);
    contentStart_ = content->anchoredPosition;
}

void ScrollRect::OnDrag(const PointerEventData& eventData) {
    if (!dragging_ || !content) return;
    const Vector2 pointer = PointerInContentSpace(eventData.position);
    // Measured from the start of the drag rather than summed per event. After pulling past an end,
    // the pointer must come back by the same overshoot before the content moves again.
    MoveContentTo(contentStart_ + (pointer - pointerStart_));
}

// The velocity is kept, and LateUpdate coasts on it from here.
void ScrollRect::OnEndDrag(const PointerEventData& /*eventData*/) { dragging_ = false; }

void ScrollRect::OnDisable() {
    dragging_ = false;
    // Without this, the first drag frame after enabling could take a speed from an outdated
    // position.
    hasPrevious_ = false;
    velocity_ = {0, 0};
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    const float dt = world().UnscaledDeltaTime();
    const Vector2 position = c->anchoredPosition;
    if (dragging_) {
        if (inertia && dt > 0 && hasPrevious_) {
            // Smoothed finger speed, so the release keeps the recent pace rather than one frame's.
            const Vector2 frameVelocity = (position - previousPosition_) / dt;
            // The blend follows the frame time: 0.02 s mixes in a fifth of the new speed, and from
            // 0.1 s on the new speed replaces the old.
            const float k = Engine::Mathf::Clamp01(dt * 10.0f);
            velocity_ = velocity_ + (frameVelocity - velocity_) * k;
        }
    } else if (dt > 0 && (velocity_.x != 0 || velocity_.y != 0)) {
        if (!inertia) {
            velocity_ = {0, 0};
        } else {
            // The rate is the share of speed left after one second, whatever the frame rate: 0.25
            // leaves half after 0.5 s.
            const float keep = std::pow(decelerationRate, dt);
            velocity_ = velocity_ * keep;
            // Decay alone only approaches zero, so speeds under one pixel per second are cut off
            // and the idle branch can take over.
            if (std::fabs(velocity_.x) < 1) velocity_.x = 0;
            if (std::fabs(velocity_.y) < 1) velocity_.y = 0;
            MoveContentTo(position + velocity_ * dt);
        }
    } else {
        // Content that shrank (or a view that grew) leaves no gap at the end of the list.
        MoveContentTo(position);
    }
    // Stored after any clamping, so the next speed sample counts only distance the content really
    // covered.
    previousPosition_ = c->anchoredPosition;
    hasPrevious_ = true;
}

}  // namespace Platform::UI
