// A ribbon that records its object's world positions as the object moves (the drawn route).
// A point is added when the object has moved at least minVertexDistance from the last one.
#pragma once

#include <vector>

#include "Platform/Render/Renderer.h"

namespace Platform::Render {

class TrailRenderer : public Renderer {
public:
    float minVertexDistance = 0.1f;  // world units between recorded points
    float time = 1000.0f;            // seconds a point lives; long enough to keep a whole route
    float startWidth = 0.35f;        // world units at the oldest point
    float endWidth = 0.35f;          // world units at the newest point
    Engine::Color startColor = Engine::Color::White();
    Engine::Color endColor = Engine::Color::White();
    bool emitting = true;
    std::string material;            // "normal" or "transparent"

    int PositionCount() const { return static_cast<int>(points_.size()); }
    Engine::Vector3 GetPosition(int index) const { return points_.at(static_cast<std::size_t>(index)); }
    void SetPosition(int index, Engine::Vector3 p) {
        if (index >= 0 && index < PositionCount()) points_[static_cast<std::size_t>(index)] = p;
    }
    const std::vector<Engine::Vector3>& Positions() const { return points_; }
    void SetPositions(const std::vector<Engine::Vector3>& points);
    void AddPosition(Engine::Vector3 p);
    void AddPositions(const std::vector<Engine::Vector3>& points);
    void Clear();

    void OnEnable() override;
    void LateUpdate() override;

    std::string TypeName() const override { return "Platform::Render::TrailRenderer"; }

private:
    std::vector<Engine::Vector3> points_;
    std::vector<double> birth_;  // game seconds each point was recorded
    Engine::Vector3 lastRecorded_{};
    bool hasLast_ = false;
};

}  // namespace Platform::Render
