// Level editing: marks the object whose position is saved as the level's start point.
#pragma once

#include "Platform/Engine/Component.h"

namespace Kestrel::CoveRun {

class StartPointSave : public Platform::Engine::Component {
public:
    std::string TypeName() const override { return "Kestrel::CoveRun::StartPointSave"; }
};

}  // namespace Kestrel::CoveRun
