#include "Platform/TemplateCore/TweenDelayedCall.h"

namespace Platform::TemplateCore {

TweenDelayedCall::TweenDelayedCall(float seconds, std::function<void()> call)
    : TweenCase(seconds), call_(std::move(call)) {}

void TweenDelayedCall::OnCompleted() {
    // Moved out so whatever the call captured is released with it, even if it starts new work.
    std::function<void()> call = std::move(call_);
    call_ = nullptr;
    if (call) call();
}

}  // namespace Platform::TemplateCore
