// The vibration toggle: the audio player's vibration setting.
#pragma once

#include "Game/Scripts/UI/Main Menu/UIMainMenuToggle.h"

namespace Kestrel {

class UIVibrationButton : public UIMainMenuToggle {
public:
    void Start() override;
    bool IsStateActive() const override;
    void SetIsStateActive(bool active) override;

    std::string TypeName() const override { return "Kestrel::UIVibrationButton"; }
};

}  // namespace Kestrel
