// The game page's skip: the level is skipped only after a rewarded video watched to its reward.
// Each tap asks for a video with a fresh token; the advertisement manager keeps the latest.
#pragma once

#include "Game/Scripts/UI/Main Menu/UIMainMenuButton.h"

namespace Kestrel {

class UISkipLevelButton : public UIMainMenuButton {
public:
    static constexpr float REWARDED_DELAY = 0.5f;  // seconds before the video shows

    void Start() override;
    void OnButtonClicked() override;
    void OnRewardCallback(bool success);

    std::string TypeName() const override { return "Kestrel::UISkipLevelButton"; }
};

}  // namespace Kestrel
