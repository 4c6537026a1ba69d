// The developer panel: buttons that jump to the first, the previous or the next level, and one
// that puts the panel away. Present only in builds that ask for it.
#pragma once

#include "Platform/Engine/Component.h"

namespace Kestrel::CoveRun {

class UIDevPanel : public Platform::Engine::Component {
public:
    void FirstLevelButton();
    void PrevLevelButton();
    void NextLevelButton();
    void HideButton();

    std::string TypeName() const override { return "Kestrel::CoveRun::UIDevPanel"; }
};

}  // namespace Kestrel::CoveRun
