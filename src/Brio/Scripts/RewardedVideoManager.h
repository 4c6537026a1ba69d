// A ready-made entry point for a screen button that offers a rewarded video registered with the
// maker's backend: register the view, show it with the same one-time token, keep the screen's
// "CompleteContent" from taking input meanwhile, and call back once when it is all over.
#pragma once

#include <functional>

#include "Platform/Engine/Component.h"

namespace Brio {

class RewardedVideoManager : public Platform::Engine::Component {
public:
    static constexpr const char* ACTION = "troop_blaster_level_completed";
    static constexpr float SHOW_DELAY = 0.5f;
    static constexpr int TOKEN_LENGTH = 16;

    // `callback` runs exactly once, in every outcome; whether a reward was earned is not passed.
    void ShowRewardedVideoAd(std::function<void()> callback);

    std::string TypeName() const override { return "Brio::RewardedVideoManager"; }
};

}  // namespace Brio
