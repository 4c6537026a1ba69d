// The line on the sea that shows a moving obstacle's route.
#pragma once

#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"

namespace Platform::Render {
class LineRenderer;
}

namespace Kestrel::CoveRun {

class MovingObstaclePathRenderer : public Platform::Engine::Component {
public:
    Platform::Engine::Handle<Platform::Render::LineRenderer> lineRenderer;  // editor-set

    void GeneratePath(const std::vector<Platform::Engine::Vector3>& path);

    std::string TypeName() const override { return "Kestrel::CoveRun::MovingObstaclePathRenderer"; }
};

}  // namespace Kestrel::CoveRun
