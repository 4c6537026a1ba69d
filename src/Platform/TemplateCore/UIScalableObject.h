// The scale pop animation of a UI element: it pops in by overshooting a little and settling at
// its full size, and pops out the same way to nothing. A plain record the owner keeps as a
// field; `rect` is set by the scene data.
//
// For overshoot factor f and duration d:
//   show  scale 0 -> f over 0.64 d (CubicOut) -> 1 over 0.36 d (CubicIn)
//   hide  scale 1 -> f over 0.36 d (CubicOut) -> 0 over 0.64 d (CubicIn)
// A new show or hide stops the one running (without its callback).
#pragma once

#include <functional>

#include "Platform/Engine/Object.h"
#include "Platform/TemplateCore/TweenHandle.h"

namespace Platform::UI {
class RectTransform;
}

namespace Platform::TemplateCore {

class UIScalableObject {
public:
    static constexpr float SHOW_UP_SHARE = 0.64f;  // of the duration, growing to the overshoot
    static constexpr float HIDE_UP_SHARE = 0.36f;

    Engine::Handle<UI::RectTransform> rect;

    // `delaySeconds` of scaled time before the animation; `immediately` jumps to the end and
    // calls back at once.
    void Show(float scaleMultiplier, float durationSeconds, float delaySeconds, bool immediately,
              std::function<void()> onCompleted = {});
    void Hide(float scaleMultiplier, float durationSeconds, float delaySeconds, bool immediately,
              std::function<void()> onCompleted = {});
    void StopTween();
    bool IsAnimating() const { return tween_.IsActive(); }

private:
    void Animate(bool show, float factor, float duration, float delay, bool immediately, std::function<void()> done);
    TweenHandle tween_;
};

}  // namespace Platform::TemplateCore
