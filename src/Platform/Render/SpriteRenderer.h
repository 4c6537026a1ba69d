// A flat picture lying on the sea (markers, zone rings, indicators).
#pragma once

#include "Platform/Render/Renderer.h"

namespace Platform::Render {

class SpriteRenderer : public Renderer {
public:
    Engine::Vector2 size{1, 1};  // world units on the sea plane
    std::string TypeName() const override { return "Platform::Render::SpriteRenderer"; }
};

}  // namespace Platform::Render
