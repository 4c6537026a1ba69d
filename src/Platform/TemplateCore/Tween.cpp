/*
 * Turns each kind of tween request into a TweenCase object and passes it to the current
 * TweenManager, whose handle goes back to the caller. The functions differ only in the case class
 * they build and in how they adapt the getter and setter. No value is read or written here: that
 * happens later, when the manager steps the tween. Whatever the passed functions capture by
 * reference must therefore outlive the tween.
 */
#include "Platform/TemplateCore/Tween.h"

#include <algorithm>

#include "Platform/TemplateCore/TweenDelayedCall.h"
#include "Platform/TemplateCore/TweenManager.h"
#include "Platform/TemplateCore/TweenPingPongCase.h"
#include "Platform/TemplateCore/TweenPushCase.h"
#include "Platform/TemplateCore/TweenValueCase.h"

namespace Platform::TemplateCore {

using Engine::Color;
using Engine::Vector2;
using Engine::Vector3;

TweenHandle Tween::DelayedCall(float seconds, std::function<void()> fn, bool unscaledTime) {
    auto tween = std::make_unique<TweenDelayedCall>(seconds, std::move(fn));
    // Set before Add, because the move leaves this pointer null.
    tween->SetUnscaledTime(unscaledTime);
    return Add(std::move(tween));
}

TweenHandle Tween::DoFloat(float from, float to, float durationSeconds, Setter<float> onStep) {
    // A fixed start value takes the place of a getter, so the tween doesn't read a current value
    // when it begins.
    return Add(std::make_unique<TweenValueCase<float>>(from, std::move(onStep), to, durationSeconds));
}

TweenHandle Tween::DoFloatTo(Getter<float> get, Setter<float> set, float to, float durationSeconds) {
    return Add(std::make_unique<TweenValueCase<float>>(std::move(get), std::move(set), to, durationSeconds));
}

TweenHandle Tween::DoVector2(Getter<Vector2> get, Setter<Vector2> set, Vector2 to, float durationSeconds) {
    return Add(std::make_unique<TweenValueCase<Vector2>>(std::move(get), std::move(set), to, durationSeconds));
}

TweenHandle Tween::DoVector3(Getter<Vector3> get, Setter<Vector3> set, Vector3 to, float durationSeconds) {
    return Add(std::make_unique<TweenValueCase<Vector3>>(std::move(get), std::move(set), to, durationSeconds));
}

TweenHandle Tween::DoColor(Getter<Color> get, Setter<Color> set, Color to, float durationSeconds) {
    return Add(std::make_unique<TweenValueCase<Color>>(std::move(get), std::move(set), to, durationSeconds));
}

TweenHandle Tween::DoAlpha(Getter<Color> get, Setter<Color> set, float toAlpha, float durationSeconds) {
    Getter<float> getAlpha;
    Setter<float> setAlpha;
    // An empty getter or setter is passed on as empty. Wrapped in a lambda it would look usable
    // and throw std::bad_function_call once called.
    if (get) {
        // Copies the getter, since the setter below moves the original into itself. Swapping the
        // two would leave this one empty.
        getAlpha = [get] { return get().a; };
        if (set) {
            setAlpha = [get = std::move(get), set = std::move(set)](float alpha) {
                Color c = get();
                // Easings such as BackOut can overshoot, so an alpha of 1.1 is written as 1. The
                // other channels come from the fresh read: (1, 0.5, 0, 1) at alpha 0.25 becomes
                // (1, 0.5, 0, 0.25).
                c.a = std::clamp(alpha, 0.0f, 1.0f);
                set(c);
            };
        }
    }
    return Add(std::make_unique<TweenValueCase<float>>(std::move(getAlpha), std::move(setAlpha), toAlpha,
                                                       durationSeconds));
}

TweenHandle Tween::DoPushScale(Getter<Vector3> get, Setter<Vector3> set, Vector3 peak, float upSeconds,
                               float downSeconds, Ease::Type upEase, Ease::Type downEase) {
    // std::nullopt stands for "no fixed end", which makes the second phase return to the starting
    // scale.
    return Add(std::make_unique<TweenPushCase<Vector3>>(std::move(get), std::move(set), peak, std::nullopt, upSeconds,
                                                        downSeconds, upEase, downEase));
}

TweenHandle Tween::DoPushScale(Getter<Vector3> get, Setter<Vector3> set, Vector3 peak, Vector3 end, float upSeconds,
                               float downSeconds, Ease::Type upEase, Ease::Type downEase) {
    return Add(std::make_unique<TweenPushCase<Vector3>>(std::move(get), std::move(set), peak, end, upSeconds,
                                                        downSeconds, upEase, downEase));
}

TweenHandle Tween::DoPingPongScale(Setter<Vector3> set, Vector3 low, Vector3 high, float upSeconds,
                                   float downSeconds, Ease::Type upEase, Ease::Type downEase) {
    // Both ends are given, so no getter is needed and the target's current scale plays no part.
    return Add(std::make_unique<TweenPingPongCase<Vector3>>(std::move(set), low, high, upSeconds, downSeconds, upEase,
                                                            downEase));
}

// Ownership passes to the manager; callers keep only the handle.
TweenHandle Tween::Add(std::unique_ptr<TweenCase> tween) { return TweenManager::Current().Add(std::move(tween)); }

void Tween::KillAll() { TweenManager::Current().KillAll(); }

}  // namespace Platform::TemplateCore
