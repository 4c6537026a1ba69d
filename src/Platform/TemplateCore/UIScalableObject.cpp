/*
 * Runs one scale tween at a time for showing or hiding an element, with Show and Hide both going
 * through Animate. The completion callback also runs when there is no rectangle to animate, so a
 * caller waiting on it is not left hanging.
 */
#include "Platform/TemplateCore/UIScalableObject.h"

#include "Platform/Engine/Transform.h"
#include "Platform/TemplateCore/TweenExtensions.h"
#include "Platform/UI/RectTransform.h"

namespace Platform::TemplateCore {

void UIScalableObject::Show(float scaleMultiplier, float durationSeconds, float delaySeconds, bool immediately,
                            std::function<void()> onCompleted) {
    Animate(true, scaleMultiplier, durationSeconds, delaySeconds, immediately, std::move(onCompleted));
}

void UIScalableObject::Hide(float scaleMultiplier, float durationSeconds, float delaySeconds, bool immediately,
                            std::function<void()> onCompleted) {
    Animate(false, scaleMultiplier, durationSeconds, delaySeconds, immediately, std::move(onCompleted));
}

void UIScalableObject::StopTween() { tween_.Kill(); }

void UIScalableObject::Animate(bool show, float factor, float duration, float delay, bool immediately,
                               std::function<void()> done) {
    StopTween();
    UI::RectTransform* r = rect.Get();
    if (immediately || !r) {
        if (r) TweenExtensions::SetScale(r->transform(), show ? 1.0f : 0.0f);
        if (done) done();
        return;
    }
    Engine::Transform& t = r->transform();
    if (show) {
        // Applied now, not when the tween begins, so the element stays invisible through the
        // delay. For a duration of 0.5 the legs below last 0.32 and 0.18.
        TweenExtensions::SetScale(t, 0.0f);
        tween_ = TweenExtensions::DoPushScale(t, factor, 1.0f, SHOW_UP_SHARE * duration, (1.0f - SHOW_UP_SHARE) * duration,
                                              Ease::Type::CubicOut, Ease::Type::CubicIn);
    } else {
        // No starting scale is set, so a hide that interrupts a show shrinks from the size reached
        // so far.
        tween_ = TweenExtensions::DoPushScale(t, factor, 0.0f, HIDE_UP_SHARE * duration, (1.0f - HIDE_UP_SHARE) * duration,
                                              Ease::Type::CubicOut, Ease::Type::CubicIn);
    }
    tween_.SetDelay(delay).OnComplete(std::move(done));
}

}  // namespace Platform::TemplateCore
