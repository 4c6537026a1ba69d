// The sound toggle: on while the stored volume is audible; a tap sets the volume to 1 or 0.
#pragma once

#include "Game/Scripts/UI/Main Menu/UIMainMenuToggle.h"

namespace Kestrel {

class UISoundButton : public UIMainMenuToggle {
public:
    void Start() override;
    bool IsStateActive() const override;
    void SetIsStateActive(bool active) override;

    std::string TypeName() const override { return "Kestrel::UISoundButton"; }
};

}  // namespace Kestrel
