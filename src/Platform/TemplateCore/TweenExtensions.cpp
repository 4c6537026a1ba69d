/*
 * Binds the generic tweens to engine objects. Each tween built here gets a setter, and where the
 * start value must be read a getter, that capture a Handle to the target instead of a reference
 * and test it on every call. The finished tween is then given the target as its owner, so the two
 * guards work together: the owner check ends the tween, and the handle test covers any call made
 * after the target is gone.
 */
#include "Platform/TemplateCore/TweenExtensions.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Transform.h"
#include "Platform/TemplateCore/Tween.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"

namespace Platform::TemplateCore {

using Engine::Handle;
using Engine::Transform;
using Engine::Vector2;
using Engine::Vector3;

namespace {

Vector3 Uniform(float s) { return {s, s, s}; }

// The scale tweens share this getter and the setter below. One() is only a stand-by result for a
// transform that no longer exists; the setter then writes nothing.
Tween::Getter<Vector3> ScaleGetter(Transform& t) {
    Handle<Transform> h(&t);
    return [h] { return h ? h->LocalScale() : Vector3::One(); };
}
Tween::Setter<Vector3> ScaleSetter(Transform& t) {
    Handle<Transform> h(&t);
    return [h](Vector3 v) {
        if (h) h->SetLocalScale(v);
    };
}

}  // namespace

// The position is read through the getter rather than captured here, so a move made between this
// call and the tween's beginning is taken into account.
TweenHandle TweenExtensions::DoAnchoredPosition(UI::RectTransform& rect, Vector2 to, float durationSeconds) {
    Handle<UI::RectTransform> h(&rect);
    return Tween::DoVector2([h] { return h ? h->anchoredPosition : Vector2{}; },
                            [h](Vector2 v) {
                                if (h) h->anchoredPosition = v;
                            },
                            to, durationSeconds)
        .SetOwner(rect);
}

TweenHandle TweenExtensions::DoScale(Transform& transform, Vector3 to, float durationSeconds) {
    return Tween::DoVector3(ScaleGetter(transform), ScaleSetter(transform), to, durationSeconds).SetOwner(transform);
}

TweenHandle TweenExtensions::DoScale(Transform& transform, float to, float durationSeconds) {
    return DoScale(transform, Uniform(to), durationSeconds);
}

// Only the peak is passed on; the way back ends at the scale read through the getter. A button at
// scale 1 with a peak of 1.2 goes 1, 1.2, 1.
TweenHandle TweenExtensions::DoPushScale(Transform& transform, float peak, float upSeconds, float downSeconds,
                                         Ease::Type upEase, Ease::Type downEase) {
    return Tween::DoPushScale(ScaleGetter(transform), ScaleSetter(transform), Uniform(peak), upSeconds, downSeconds,
                              upEase, downEase)
        .SetOwner(transform);
}

TweenHandle TweenExtensions::DoPushScale(Transform& transform, float peak, float end, float upSeconds,
                                         float downSeconds, Ease::Type upEase, Ease::Type downEase) {
    return Tween::DoPushScale(ScaleGetter(transform), ScaleSetter(transform), Uniform(peak), Uniform(end), upSeconds,
                              downSeconds, upEase, downEase)
        .SetOwner(transform);
}

// Takes no getter, since both ends are given: the transform's present scale plays no part, and it
// jumps to the swing's own values at the first write.
TweenHandle TweenExtensions::DoPingPongScale(Transform& transform, float low, float high, float upSeconds,
                                             float downSeconds, Ease::Type upEase, Ease::Type downEase) {
    return Tween::DoPingPongScale(ScaleSetter(transform), Uniform(low), Uniform(high), upSeconds, downSeconds, upEase,
                                  downEase)
        .SetOwner(transform);
}

// The setter replaces the whole colour, red, green and blue included, not just the alpha.
TweenHandle TweenExtensions::DoFade(UI::Graphic& graphic, float toAlpha, float durationSeconds) {
    Handle<UI::Graphic> h(&graphic);
    return Tween::DoAlpha([h] { return h ? h->color : Engine::Color::White(); },
                          [h](Engine::Color c) {
                              if (h) h->color = c;
                          },
                          toAlpha, durationSeconds)
        .SetOwner(graphic);
}

TweenHandle TweenExtensions::DoFade(UI::CanvasGroup& group, float toAlpha, float durationSeconds) {
    Handle<UI::CanvasGroup> h(&group);
    // Clamped before the tween is made, so a request for 1.5 fades to 1 over the full duration
    // instead of reaching 1 early.
    const float target = toAlpha < 0 ? 0.0f : (toAlpha > 1 ? 1.0f : toAlpha);
    return Tween::DoFloatTo([h] { return h ? h->ClampedAlpha() : 1.0f; },
                            [h](float a) {
                                if (h) h->alpha = a;
                            },
                            target, durationSeconds)
        .SetOwner(group);
}

// Unlike the canvas group's alpha, the target is passed on as given, and each value is written
// through SetFillAmount rather than straight into a field.
TweenHandle TweenExtensions::DoFillAmount(UI::Image& image, float to, float durationSeconds) {
    Handle<UI::Image> h(&image);
    return Tween::DoFloatTo([h] { return h ? h->FillAmount() : 0.0f; },
                            [h](float v) {
                                if (h) h->SetFillAmount(v);
                            },
                            to, durationSeconds)
        .SetOwner(image);
}

// The scale drops to 0 before the tween is made, so the object stays hidden through the delay and
// the growth starts from 0. With a delay of 0.4 and the default duration it is hidden for 0.4 s
// and reaches 1 at 0.7 s. BackOut carries it past 1 before it settles.
TweenHandle TweenExtensions::Pop(Transform& transform, float delaySeconds, float durationSeconds) {
    SetScale(transform, 0.0f);
    return DoScale(transform, 1.0f, durationSeconds).SetEasing(Ease::Type::BackOut).SetDelay(delaySeconds);
}

void TweenExtensions::SetScale(Transform& transform, float uniformScale) { transform.SetLocalScale(Uniform(uniformScale)); }

// Reads x alone, so the answer fits only a uniform scale: (2, 3, 1) gives 2.
float TweenExtensions::UniformScale(const Transform& transform) { return transform.LocalScale().x; }

}  // namespace Platform::TemplateCore
