#include "Platform/TemplateCore/TweenCase.h"

#include <cmath>

#include "Platform/Engine/Log.h"

namespace Platform::TemplateCore {

namespace {
// Sums of float frame times miss round targets by a few ulps (30 x 1/60 s is not exactly
// 0.5 s); a millionth of a second is far below a frame, so it never fires a frame early.
constexpr double TIME_TOLERANCE = 1e-6;

float NonNegative(float seconds) { return seconds > 0 ? seconds : 0.0f; }
}  // namespace

TweenCase::TweenCase(float durationSeconds) : duration_(NonNegative(durationSeconds)) {}

TweenCase::~TweenCase() = default;

void TweenCase::SetDelay(float seconds) {
    delay_ = NonNegative(seconds);
    if (!begun_) delayLeft_ = delay_;
}

void TweenCase::SetEasing(Ease::Type type) {
    easing_ = type;
    curve_.reset();
}

void TweenCase::SetCurveEasing(TweenCurve curve) {
    if (curve.Empty()) {
        Engine::Log::Warning("[Tween] A curve easing without keys was ignored.");
        return;
    }
    curve_ = std::move(curve);
}

void TweenCase::Kill() {
    if (IsActive()) state_ = State::Killed;
}

float TweenCase::EasedAt(float t01) const {
    return curve_ ? curve_->Evaluate(t01) : Ease::Interpolate(easing_, t01);
}

void TweenCase::Step(double seconds) {
    if (!IsActive()) return;
    if (ownerAlive_ && !ownerAlive_()) {
        state_ = State::Killed;
        return;
    }
    if (!(seconds > 0)) seconds = 0;

    if (!begun_) {
        delayLeft_ -= seconds;
        if (delayLeft_ > TIME_TOLERANCE) return;
        // Whatever of this step is left after the delay already counts towards the tween.
        seconds = delayLeft_ < 0 ? -delayLeft_ : 0.0;
        delayLeft_ = 0;
        begun_ = true;
        state_ = State::Running;
        OnBegin();
        if (!IsActive()) return;  // OnBegin may kill
    }

    elapsed_ += seconds;
    if (duration_ <= 0) {
        Evaluate(EasedAt(1.0f));
        if (!Loops()) Complete();
        return;
    }
    if (elapsed_ + TIME_TOLERANCE >= duration_) {
        if (Loops()) {
            elapsed_ = std::fmod(elapsed_, static_cast<double>(duration_));
            if (duration_ - elapsed_ <= TIME_TOLERANCE) elapsed_ = 0;
        } else {
            elapsed_ = duration_;
            Evaluate(EasedAt(1.0f));
            Complete();
            return;
        }
    }
    Evaluate(EasedAt(static_cast<float>(elapsed_ / duration_)));
}

void TweenCase::Complete() {
    if (!IsActive()) return;  // killed by its own last Evaluate
    state_ = State::Completed;
    OnCompleted();
    // Moved out first: the callback may start tweens or replace this one's callback.
    std::function<void()> callback = std::move(onComplete_);
    onComplete_ = nullptr;
    if (callback) callback();
}

}  // namespace Platform::TemplateCore
