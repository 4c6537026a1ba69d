// Ping-pong: swings between a low and a high value for ever (low -> high over `up` seconds,
// high -> low over `down` seconds, each with its own easing) until it is killed. It never
// completes, so its completion callback never runs.
#pragma once

#include <functional>

#include "Platform/TemplateCore/TweenCase.h"
#include "Platform/TemplateCore/TweenLerp.h"

namespace Platform::TemplateCore {

template <class T>
class TweenPingPongCase : public TweenCase {
public:
    using Setter = std::function<void(T)>;

    TweenPingPongCase(Setter set, T low, T high, float upSeconds, float downSeconds, Ease::Type upEase,
                      Ease::Type downEase)
        : TweenCase(Legs(upSeconds) + Legs(downSeconds)),
          set_(std::move(set)),
          low_(low),
          high_(high),
          up_(Legs(upSeconds)),
          down_(Legs(downSeconds)),
          upEase_(upEase),
          downEase_(downEase) {}

protected:
    bool Loops() const override { return true; }
    void Evaluate(float t) override {
        if (!set_) return;
        const float total = up_ + down_;
        if (total <= 0) {
            set_(low_);
            return;
        }
        const float at = t * total;
        if (at < up_) {
            set_(TweenLerp::Apply(low_, high_, Ease::Interpolate(upEase_, at / up_)));
        } else {
            const float s = down_ > 0 ? (at - up_) / down_ : 1.0f;
            set_(TweenLerp::Apply(high_, low_, Ease::Interpolate(downEase_, s)));
        }
    }

private:
    static float Legs(float seconds) { return seconds > 0 ? seconds : 0.0f; }

    Setter set_;
    T low_, high_;
    float up_, down_;
    Ease::Type upEase_, downEase_;
};

}  // namespace Platform::TemplateCore
