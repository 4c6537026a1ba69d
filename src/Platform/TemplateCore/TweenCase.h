// One running tween: timing (delay, duration, scaled or unscaled clock), easing, completion
// callback and an optional owner check. Subclasses only say what a value at eased progress t
// means (Evaluate); stepping by seconds lives here, so every tween kind times the same way.
//
// Life: waiting out the delay -> running -> completed (last value applied, callback once) or
// killed (nothing more is applied or called). A tween is stepped only by its TweenManager.
#pragma once

#include <functional>
#include <optional>

#include "Platform/TemplateCore/Ease.h"
#include "Platform/TemplateCore/TweenCurve.h"

namespace Platform::TemplateCore {

class TweenCase {
public:
    // `durationSeconds` <= 0 (or NaN) makes a tween that completes on its first step.
    explicit TweenCase(float durationSeconds);
    virtual ~TweenCase();
    TweenCase(const TweenCase&) = delete;
    TweenCase& operator=(const TweenCase&) = delete;

    // Seconds to wait before the tween begins; only meaningful before its first step.
    void SetDelay(float seconds);
    // Unscaled tweens follow real time and keep their pace under any time scale.
    void SetUnscaledTime(bool unscaled) { unscaledTime_ = unscaled; }
    void SetEasing(Ease::Type type);
    // An empty curve is refused (logged) and the easing stays as it was.
    void SetCurveEasing(TweenCurve curve);
    // Replaces the completion callback; it runs once, after the last value was applied.
    void OnComplete(std::function<void()> callback) { onComplete_ = std::move(callback); }
    // Checked before every step: once it returns false the tween dies quietly (no value, no
    // callback). Used so a tween whose target was destroyed never touches it.
    void SetOwnerAlive(std::function<bool()> isAlive) { ownerAlive_ = std::move(isAlive); }

    // Stops the tween without its callback; harmless on a finished tween.
    void Kill();

    bool IsActive() const { return state_ == State::Waiting || state_ == State::Running; }
    bool IsCompleted() const { return state_ == State::Completed; }
    bool IsKilled() const { return state_ == State::Killed; }

    float Duration() const { return duration_; }
    float Delay() const { return delay_; }
    // Seconds run since the delay ended (the delay itself is not counted).
    double Elapsed() const { return elapsed_; }
    bool UsesUnscaledTime() const { return unscaledTime_; }
    Ease::Type Easing() const { return easing_; }
    bool HasCurveEasing() const { return curve_.has_value(); }

    // The configured easing (curve or formula) at linear progress `t01`.
    float EasedAt(float t01) const;

protected:
    // First step after the delay, before the first Evaluate: capture start values here.
    virtual void OnBegin() {}
    // Applies the value at eased progress `easedT` (0 at the start, 1 at the end; easings such
    // as BackOut or a curve may go beyond).
    virtual void Evaluate(float easedT) = 0;
    // Runs once on completion, after the last Evaluate and before the completion callback.
    virtual void OnCompleted() {}
    // A looping tween wraps around at its duration and never completes.
    virtual bool Loops() const { return false; }

private:
    friend class TweenManager;

    enum class State { Waiting, Running, Completed, Killed };

    // Advances by `seconds` of this tween's clock. Called by the manager only.
    void Step(double seconds);
    void Complete();

    float duration_ = 0;
    float delay_ = 0;
    double delayLeft_ = 0;
    double elapsed_ = 0;
    bool unscaledTime_ = false;
    bool begun_ = false;
    State state_ = State::Waiting;
    Ease::Type easing_ = Ease::Type::Linear;
    std::optional<TweenCurve> curve_;
    std::function<void()> onComplete_;
    std::function<bool()> ownerAlive_;
};

}  // namespace Platform::TemplateCore
