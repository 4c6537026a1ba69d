// Push: from the value at the start up to a peak, then on to an end value (by default back to
// where it started), each leg with its own duration and easing. One tween, so one handle, one
// kill and one completion for the whole gesture.
//
// The handle's own easing warps the whole timeline and is linear by default; the legs' easings
// shape each leg.
#pragma once

#include <functional>
#include <optional>

#include "Platform/TemplateCore/TweenCase.h"
#include "Platform/TemplateCore/TweenLerp.h"

namespace Platform::TemplateCore {

template <class T>
class TweenPushCase : public TweenCase {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;

    // `end` none: return to the value read when the tween begins.
    TweenPushCase(Getter get, Setter set, T peak, std::optional<T> end, float upSeconds, float downSeconds,
                  Ease::Type upEase, Ease::Type downEase)
        : TweenCase(Legs(upSeconds) + Legs(downSeconds)),
          get_(std::move(get)),
          set_(std::move(set)),
          peak_(peak),
          end_(end),
          up_(Legs(upSeconds)),
          down_(Legs(downSeconds)),
          upEase_(upEase),
          downEase_(downEase) {}

protected:
    void OnBegin() override {
        start_ = get_ ? get_() : peak_;
        if (!end_) end_ = start_;
    }
    void Evaluate(float t) override {
        if (!set_) return;
        const float total = up_ + down_;
        const float at = t * total;
        if (t >= 1.0f || total <= 0) {
            set_(*end_);
        } else if (at < up_) {
            set_(TweenLerp::Apply(start_, peak_, Ease::Interpolate(upEase_, at / up_)));
        } else {
            const float s = down_ > 0 ? (at - up_) / down_ : 1.0f;
            set_(TweenLerp::Apply(peak_, *end_, Ease::Interpolate(downEase_, s)));
        }
    }

private:
    static float Legs(float seconds) { return seconds > 0 ? seconds : 0.0f; }

    Getter get_;
    Setter set_;
    T start_{};
    T peak_;
    std::optional<T> end_;
    float up_, down_;
    Ease::Type upEase_, downEase_;
};

}  // namespace Platform::TemplateCore
