#include "TrailBehaviour.h"

#include "Platform/Engine/Transform.h"
#include "Platform/Render/TrailRenderer.h"

namespace Kestrel::CoveRun {

void TrailBehaviour::Awake() {
    transformRef = &transform();
    if (!trailRendererRef) trailRendererRef = GetComponent<Platform::Render::TrailRenderer>();
}

void TrailBehaviour::Init(bool isMainTrail) {
    if (Platform::Render::TrailRenderer* renderer = TrailRenderer()) {
        renderer->Clear();
        renderer->material = isMainTrail ? normalMaterial : transparentMaterial;
    }
    pathPointsList.reset();
}

void TrailBehaviour::Reset(Vector3 position) {
    // Moved first, so the cleared renderer records onwards from the new place.
    transformRef->SetPosition(position);
    if (Platform::Render::TrailRenderer* renderer = TrailRenderer()) renderer->Clear();
    pathPointsList.reset();
}

void TrailBehaviour::CopyPointsFrom(TrailBehaviour& originTrail) {
    transformRef->SetPosition(originTrail.Transform().Position());
    Platform::Render::TrailRenderer* renderer = TrailRenderer();
    if (!renderer) return;
    renderer->Clear();
    if (const Platform::Render::TrailRenderer* origin = originTrail.TrailRenderer()) {
        // A copy: the origin may be this very trail's renderer list being read.
        const std::vector<Vector3> points = origin->Positions();
        renderer->AddPositions(points);
    }
}

void TrailBehaviour::RemovePointOnTheBeginning() {
    Platform::Render::TrailRenderer* renderer = TrailRenderer();
    if (!renderer || renderer->PositionCount() == 0) return;
    if (renderer->PositionCount() == 1) {
        // Clearing (rather than setting an empty list) keeps the renderer from recording the
        // object's resting place as a fresh point.
        renderer->Clear();
        return;
    }
    const std::vector<Vector3>& points = renderer->Positions();
    renderer->SetPositions(std::vector<Vector3>(points.begin() + 1, points.end()));
}

}  // namespace Kestrel::CoveRun
