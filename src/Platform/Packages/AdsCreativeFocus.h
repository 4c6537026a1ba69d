// Sits on the full-screen creative: a video stops playing while the window is not focused.
#pragma once

#include "Platform/Engine/Component.h"

namespace Platform::Packages {

class AdsCreativeFocus : public Engine::Component {
public:
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;
    std::string TypeName() const override { return "Platform::Packages::AdsCreativeFocus"; }
};

}  // namespace Platform::Packages
