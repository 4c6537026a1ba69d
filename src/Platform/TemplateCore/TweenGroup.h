// The tweens of one gesture (a page's show or its hide), kept so they can be stopped together:
// a hide that starts mid-show must not let the show's late steps pop things back in.
#pragma once

#include <vector>

#include "Platform/TemplateCore/TweenHandle.h"

namespace Platform::TemplateCore {

class TweenGroup {
public:
    // Keeps `handle` and returns it, so a chain can go on: group.Add(Tween...).OnComplete(...).
    TweenHandle Add(TweenHandle handle);
    // Kills every tween of the group that still runs, and forgets them all.
    void KillAll();
    // Tweens of the group still waiting or running.
    int ActiveCount() const;

private:
    std::vector<TweenHandle> handles_;
};

}  // namespace Platform::TemplateCore
