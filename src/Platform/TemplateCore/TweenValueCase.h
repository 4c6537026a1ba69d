// A tween of one value read and written through functions: from its value when the tween
// begins (after the delay), or from a fixed start, to a target.
#pragma once

#include <functional>
#include <optional>

#include "Platform/TemplateCore/TweenCase.h"
#include "Platform/TemplateCore/TweenLerp.h"

namespace Platform::TemplateCore {

template <class T>
class TweenValueCase : public TweenCase {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;

    // Starts from get() when the tween begins.
    TweenValueCase(Getter get, Setter set, T to, float durationSeconds)
        : TweenCase(durationSeconds), get_(std::move(get)), set_(std::move(set)), to_(to) {}
    // Starts from `from` whatever the target holds.
    TweenValueCase(T from, Setter set, T to, float durationSeconds)
        : TweenCase(durationSeconds), set_(std::move(set)), from_(from), to_(to) {}

    T From() const { return from_.value_or(to_); }
    T To() const { return to_; }

protected:
    void OnBegin() override {
        if (get_) from_ = get_();
    }
    void Evaluate(float easedT) override {
        if (set_) set_(TweenLerp::Apply(From(), to_, easedT));
    }

private:
    Getter get_;
    Setter set_;
    std::optional<T> from_;
    T to_;
};

}  // namespace Platform::TemplateCore
