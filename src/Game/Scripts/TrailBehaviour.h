// Draws and records a route: the main trail is the path being drawn and then consumed by the
// boat; the second trail keeps a see-through copy of the route while the run goes on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"

namespace Platform::Render {
class TrailRenderer;
}

namespace Kestrel::CoveRun {

using Platform::Engine::Vector3;

class TrailBehaviour : public Platform::Engine::Component {
public:
    // Editor-set.
    Platform::Engine::Handle<Platform::Render::TrailRenderer> trailRendererRef;
    std::string normalMaterial = "normal";
    std::string transparentMaterial = "transparent";

    void Awake() override;

    void Init(bool isMainTrail);
    void Reset(Vector3 position);
    void CopyPointsFrom(TrailBehaviour& originTrail);
    void RemovePointOnTheBeginning();

    Platform::Render::TrailRenderer* TrailRenderer() const { return trailRendererRef.Get(); }
    Platform::Engine::Transform& Transform() const { return *transformRef; }
    const std::optional<std::vector<Vector3>>& PathPointsList() const { return pathPointsList; }
    void SetPathPointsList(std::optional<std::vector<Vector3>> points) { pathPointsList = std::move(points); }
    bool PathAvailable() const { return pathPointsList && pathPointsList->size() > 2; }

    std::string TypeName() const override { return "Kestrel::CoveRun::TrailBehaviour"; }

private:
    Platform::Engine::Transform* transformRef = nullptr;
    std::optional<std::vector<Vector3>> pathPointsList;
};

}  // namespace Kestrel::CoveRun
