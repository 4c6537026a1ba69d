#include "Platform/TemplateCore/TweenGroup.h"

#include <algorithm>

namespace Platform::TemplateCore {

TweenHandle TweenGroup::Add(TweenHandle handle) {
    // Finished tweens are dropped as new ones come, so a long-lived group stays small.
    std::erase_if(handles_, [](const TweenHandle& h) { return !h.IsActive(); });
    handles_.push_back(handle);
    return handle;
}

void TweenGroup::KillAll() {
    // Moved out first: a killed tween runs no callback, but keep this safe against re-entry.
    std::vector<TweenHandle> handles = std::move(handles_);
    handles_.clear();
    for (const TweenHandle& h : handles) h.Kill();
}

int TweenGroup::ActiveCount() const {
    return static_cast<int>(std::count_if(handles_.begin(), handles_.end(), [](const TweenHandle& h) { return h.IsActive(); }));
}

}  // namespace Platform::TemplateCore
