/*
 * Copies a route into the line renderer point by point, setting the position count first so that
 * each index written exists; without a renderer it does nothing.
 */
#include "Game/Scripts/MovingObstacle/MovingObstaclePathRenderer.h"

#include "Platform/Render/LineRenderer.h"

namespace Kestrel::CoveRun {

void MovingObstaclePathRenderer::GeneratePath(const std::vector<Platform::Engine::Vector3>& path) {
    Platform::Render::LineRenderer* line = lineRenderer.Get();
    if (!line) return;
    line->SetPositionCount(static_cast<int>(path.size()));
    for (std::size_t i = 0; i < path.size(); ++i) line->SetPosition(static_cast<int>(i), path[i]);
}

}  // namespace Kestrel::CoveRun
