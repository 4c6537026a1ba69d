// Tweens on engine objects: anchored positions of UI rectangles, local scales of transforms,
// the opacity of a graphic or a canvas group and the fill amount of an image. Thin wrappers
// over the generic forms of Tween; every tween made here is owned by its target, so a target
// destroyed mid-tween is never touched again (the tween dies quietly, without its callback).
//
//     TweenExtensions::DoAnchoredPosition(*rect, {0, y}, 0.4f).SetCurveEasing(curve);
//     TweenExtensions::DoFade(*group, 0.3f, 0.25f);
//     TweenExtensions::Pop(button->transform(), 0.4f).OnComplete(done);
#pragma once

#include "Platform/Engine/Math.h"
#include "Platform/TemplateCore/Ease.h"
#include "Platform/TemplateCore/TweenHandle.h"

namespace Platform::Engine {
class Transform;
}
namespace Platform::UI {
class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
}  // namespace Platform::UI

namespace Platform::TemplateCore {

class TweenExtensions {
public:
    // Anchored position (reference pixels) from its value when the tween begins to `to`.
    static TweenHandle DoAnchoredPosition(UI::RectTransform& rect, Engine::Vector2 to, float durationSeconds);

    // Local scale from its value when the tween begins to `to` (uniform when given a float).
    static TweenHandle DoScale(Engine::Transform& transform, Engine::Vector3 to, float durationSeconds);
    static TweenHandle DoScale(Engine::Transform& transform, float to, float durationSeconds);
    // Up to `peak`, then back to the scale it began with.
    static TweenHandle DoPushScale(Engine::Transform& transform, float peak, float upSeconds, float downSeconds,
                                   Ease::Type upEase = Ease::Type::Linear, Ease::Type downEase = Ease::Type::Linear);
    // Up to `peak`, then on to `end`.
    static TweenHandle DoPushScale(Engine::Transform& transform, float peak, float end, float upSeconds,
                                   float downSeconds, Ease::Type upEase = Ease::Type::Linear,
                                   Ease::Type downEase = Ease::Type::Linear);
    // Swings between `low` and `high` until killed.
    static TweenHandle DoPingPongScale(Engine::Transform& transform, float low, float high, float upSeconds,
                                       float downSeconds, Ease::Type upEase = Ease::Type::Linear,
                                       Ease::Type downEase = Ease::Type::Linear);

    // Opacity: the alpha of a graphic's colour, or of a canvas group (0..1).
    static TweenHandle DoFade(UI::Graphic& graphic, float toAlpha, float durationSeconds);
    static TweenHandle DoFade(UI::CanvasGroup& group, float toAlpha, float durationSeconds);
    // Fill amount of an image (0..1).
    static TweenHandle DoFillAmount(UI::Image& image, float to, float durationSeconds);

    // The pages' pop: the scale is set to 0 at once, then grows to 1 over `durationSeconds`
    // with BackOut after `delaySeconds`.
    static TweenHandle Pop(Engine::Transform& transform, float delaySeconds, float durationSeconds = 0.3f);

    static void SetScale(Engine::Transform& transform, float uniformScale);
    static float UniformScale(const Engine::Transform& transform);
};

}  // namespace Platform::TemplateCore
