// A solid model (boat hull, rock, coin, swimmer), drawn from procedural art.
#pragma once

#include "Platform/Render/Renderer.h"

namespace Platform::Render {

class MeshRenderer : public Renderer {
public:
    Engine::Vector3 size{1, 1, 1};  // world units
    std::string TypeName() const override { return "Platform::Render::MeshRenderer"; }
};

}  // namespace Platform::Render
