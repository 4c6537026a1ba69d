// Level editing: marks the root of the editing scene; the saving tool reads the marked objects
// under it.
#pragma once

#include "Platform/Engine/Component.h"

namespace Kestrel {

class EditorSceneController : public Platform::Engine::Component {
public:
    std::string TypeName() const override { return "Kestrel::EditorSceneController"; }
};

}  // namespace Kestrel
