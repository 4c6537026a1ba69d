// The tween facility as the game uses it: static calls that start tweens on the current
// TweenManager and return their handles. Generic forms over getter/setter functions; the
// engine-object forms (transform scale, anchored position, image fill, group alpha) are thin
// wrappers over these.
//
//     handle = Tween::DoVector3(getScale, setScale, {1, 1, 1}, 0.3f)
//                  .SetEasing(Ease::Type::BackOut).SetDelay(0.3f).OnComplete(done);
//
// Everything runs in scaled time unless the handle is switched to unscaled time. Value tweens
// read their start value when they begin, i.e. after their delay.
#pragma once

#include <functional>
#include <memory>

#include "Platform/Engine/Math.h"
#include "Platform/TemplateCore/Ease.h"
#include "Platform/TemplateCore/TweenHandle.h"

namespace Platform::TemplateCore {

class TweenCase;

class Tween {
public:
    template <class T>
    using Getter = std::function<T()>;
    template <class T>
    using Setter = std::function<void(T)>;

    // Calls `fn` once `seconds` have passed on the chosen clock.
    static TweenHandle DelayedCall(float seconds, std::function<void()> fn, bool unscaledTime = false);

    // Runs a number from `from` to `to`, handing every step's value to `onStep`.
    static TweenHandle DoFloat(float from, float to, float durationSeconds, Setter<float> onStep);

    // Value tweens from the current value (read when the tween begins) to `to`. Floats cover
    // fill amounts and group opacity; Vector2 anchored positions; Vector3 scales.
    static TweenHandle DoFloatTo(Getter<float> get, Setter<float> set, float to, float durationSeconds);
    static TweenHandle DoVector2(Getter<Engine::Vector2> get, Setter<Engine::Vector2> set, Engine::Vector2 to,
                                 float durationSeconds);
    static TweenHandle DoVector3(Getter<Engine::Vector3> get, Setter<Engine::Vector3> set, Engine::Vector3 to,
                                 float durationSeconds);
    static TweenHandle DoColor(Getter<Engine::Color> get, Setter<Engine::Color> set, Engine::Color to,
                               float durationSeconds);
    // Only the alpha of a colour (a graphic's opacity), clamped to [0, 1]; the other channels
    // are read afresh at every step, so a colour change meanwhile is kept.
    static TweenHandle DoAlpha(Getter<Engine::Color> get, Setter<Engine::Color> set, float toAlpha,
                               float durationSeconds);

    // Scale up to `peak`, then back to the scale it had when it began.
    static TweenHandle DoPushScale(Getter<Engine::Vector3> get, Setter<Engine::Vector3> set, Engine::Vector3 peak,
                                   float upSeconds, float downSeconds, Ease::Type upEase = Ease::Type::Linear,
                                   Ease::Type downEase = Ease::Type::Linear);
    // Scale up to `peak`, then on to `end` (a pop from 0 that settles at 1, a hide that ends at 0).
    static TweenHandle DoPushScale(Getter<Engine::Vector3> get, Setter<Engine::Vector3> set, Engine::Vector3 peak,
                                   Engine::Vector3 end, float upSeconds, float downSeconds,
                                   Ease::Type upEase = Ease::Type::Linear, Ease::Type downEase = Ease::Type::Linear);
    // Swings the scale low -> high -> low ... until killed; starts at `low`.
    static TweenHandle DoPingPongScale(Setter<Engine::Vector3> set, Engine::Vector3 low, Engine::Vector3 high,
                                       float upSeconds, float downSeconds, Ease::Type upEase = Ease::Type::Linear,
                                       Ease::Type downEase = Ease::Type::Linear);

    // Starts a tween of the caller's own kind.
    static TweenHandle Add(std::unique_ptr<TweenCase> tween);

    // Kills every tween of the current manager (scene changes, tests).
    static void KillAll();
};

}  // namespace Platform::TemplateCore
