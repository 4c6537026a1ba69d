// A polyline on the sea (the route of a moving obstacle).
#pragma once

#include <vector>

#include "Platform/Render/Renderer.h"

namespace Platform::Render {

// Holds the points of a line and the settings for drawing it. SetPositionCount sizes the list,
// taking a negative count as 0, and SetPosition ignores an index outside it, so the count must be
// set before points are filled in one by one.
class LineRenderer : public Renderer {
public:
    float width = 0.12f;      // world units
    bool dashed = true;
    bool loop = false;

    int PositionCount() const { return static_cast<int>(positions_.size()); }
    void SetPositionCount(int count) { positions_.resize(count < 0 ? 0 : static_cast<std::size_t>(count)); }
    void SetPosition(int index, Engine::Vector3 p) {
        if (index >= 0 && index < PositionCount()) positions_[static_cast<std::size_t>(index)] = p;
    }
    void SetPositions(const std::vector<Engine::Vector3>& points) { positions_ = points; }
    const std::vector<Engine::Vector3>& Positions() const { return positions_; }

    std::string TypeName() const override { return "Platform::Render::LineRenderer"; }

private:
    std::vector<Engine::Vector3> positions_;
};

}  // namespace Platform::Render
