// An obstacle boat that sails a straight or circular route while a run is in progress.
#pragma once

#include <vector>

#include "Game/Scripts/IInteractable.h"
#include "Game/Scripts/LevelsSystem/MovingObstacleSave.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/TemplateCore/TweenHandle.h"

namespace Platform::Animator {
class Animator;
}
namespace Platform::TemplateCore {
class Pool;
}

namespace Kestrel::CoveRun {

class MovingObstaclePathRenderer;
using Platform::Engine::Vector3;

class MovingObstacleBehaviour : public Platform::Engine::Component, public IInteractable {
public:
    // World units between route points; must be greater than 0. Set per template.
    float pathPointsOffset = 0.5f;

    // Editor-set references into the template.
    Platform::Engine::Handle<Platform::Engine::Transform> graphicsOriginTransform;
    Platform::Engine::Handle<Platform::Engine::Transform> graphicsHolderTransform;
    Platform::Engine::Handle<Platform::Engine::Transform> rotationPointerTransform;
    Platform::Engine::Handle<Platform::Animator::Animator> graphicsAnimator;
    Platform::Engine::Handle<Platform::Engine::GameObject> particleRef;

    void Awake() override;
    void FixedUpdate() override;
    void OnDisable() override;

    void Init(const MovingObstacleSave& save);
    void StarMovement();
    void StopMovement();
    void ResetPosition();
    void Interact() override;
    void Reinit() override;
    void UpdateSkin() {}

    bool IsOnTheStartPoint() const { return isOnTheStartPoint; }
    bool IsMovementActive() const { return isMovementActive; }
    const std::vector<Vector3>& PointsList() const { return pointsList; }
    const MovingObstacleSave& Data() const { return data; }
    MovingObstaclePathRenderer* PathRenderer() const { return pathRenderer.Get(); }

    // Route generators (public for the level checker and tests).
    std::vector<Vector3> GeneratePointsList() const;
    std::vector<Vector3> GenerateLinearPath() const;
    std::vector<Vector3> GenerateCircularPath() const;

    std::string TypeName() const override { return "Kestrel::CoveRun::MovingObstacleBehaviour"; }

private:
    void PlaceAtStart();
    void ShowMovementEffect(bool shown);

    MovingObstacleSave data;
    Platform::Engine::Transform* transformRef = nullptr;
    Platform::TemplateCore::Pool* pathRendererPool = nullptr;
    Platform::Engine::Handle<MovingObstaclePathRenderer> pathRenderer;
    std::vector<Vector3> pointsList;
    bool isMovementActive = false;
    bool isOnTheStartPoint = false;
    int nextPointIndex = 0;
    int idleAnimHash = 0;
    int sinkingAnimHash = 0;
    // Brings the movement effect back after a looped linear route jumped to its start.
    Platform::TemplateCore::TweenHandle effectTween;
};

}  // namespace Kestrel::CoveRun
