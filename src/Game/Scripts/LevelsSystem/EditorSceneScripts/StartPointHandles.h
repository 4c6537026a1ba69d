// Level editing: how the start point marker is drawn in the editing scene (a disk on the sea
// and a caption beside it).
#pragma once

#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"

namespace Kestrel::CoveRun {

class StartPointHandles : public Platform::Engine::Component {
public:
    Platform::Engine::Color diskColor{0.25f, 0.95f, 0.5f, 0.4f};
    float diskRadius = 1.2f;  // world units
    Platform::Engine::Vector3 textPositionOffset{0.0f, 0.0f, 1.6f};
    Platform::Engine::Color textColor = Platform::Engine::Color::White();
    bool displayText = true;
    // When set, the caption is `text`; otherwise the object's name.
    bool useTextVariable = true;
    std::string text = "Start";

    // What the caption reads (empty when no caption is shown).
    std::string Caption() const;

    std::string TypeName() const override { return "Kestrel::CoveRun::StartPointHandles"; }
};

}  // namespace Kestrel::CoveRun
