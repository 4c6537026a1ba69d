// A call after a number of seconds, on the tween clock: it waits like any tween, so it can be
// killed, checked with IsActive, run in unscaled time and owned like one.
#pragma once

#include <functional>

#include "Platform/TemplateCore/TweenCase.h"

namespace Platform::TemplateCore {

class TweenDelayedCall : public TweenCase {
public:
    TweenDelayedCall(float seconds, std::function<void()> call);

protected:
    void Evaluate(float) override {}
    // The call runs before any completion callback added on the handle.
    void OnCompleted() override;

private:
    std::function<void()> call_;
};

}  // namespace Platform::TemplateCore
