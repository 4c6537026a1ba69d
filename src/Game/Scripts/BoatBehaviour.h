// The boat: a leader object moved along the route point by point, and a detached hull that
// chases it through the physics engine and turns smoothly. The hull's trigger decides what the
// boat meets (BoatCollisionDetector).
#pragma once

#include <optional>
#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"

namespace Platform::Physics {
class Rigidbody;
}
namespace Platform::Animator {
class Animator;
}

namespace Kestrel::CoveRun {

class StartPointBehaviour;
class TrailBehaviour;
using Platform::Engine::Vector3;

class BoatBehaviour : public Platform::Engine::Component {
public:
    // World units per second before the 0.3 follow factor; set per boat template.
    float movementSpeed = 15.0f;

    // Editor-set references into the boat's template.
    Platform::Engine::Handle<Platform::Physics::Rigidbody> graphicsRB;
    Platform::Engine::Handle<Platform::Engine::Transform> graphicsOriginTransform;
    Platform::Engine::Handle<Platform::Engine::Transform> graphicsHolderTransform;
    Platform::Engine::Handle<Platform::Engine::Transform> rotationPointerTransform;
    Platform::Engine::Handle<Platform::Animator::Animator> graphicsAnimator;
    Platform::Engine::Handle<Platform::Engine::GameObject> particleRef;
    // The splash shown where the hull hits an obstacle (it hides itself once played).
    Platform::Engine::Handle<Platform::Engine::GameObject> sinkSplashObject;

    void Awake() override;
    void FixedUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Init(StartPointBehaviour* startPointRef, TrailBehaviour* trailRef);
    void StarMovement(const std::vector<Vector3>& points);
    void StopMovement();
    void ResetPosition();
    void OnCollisionWithObstacle();

    bool IsMovementActive() const { return isMovementActive; }
    bool IsOnTheStartPoint() const { return isOnTheStartPoint; }
    int NextPointIndex() const { return nextPointIndex; }

    std::string TypeName() const override { return "Kestrel::CoveRun::BoatBehaviour"; }

private:
    void OnMovementCompleted();
    void HideHull();

    Platform::Engine::Handle<StartPointBehaviour> startPoint;
    Platform::Engine::Handle<TrailBehaviour> trailRef;
    Platform::Engine::Transform* transformRef = nullptr;
    std::optional<std::vector<Vector3>> pointsList;
    bool isMovementActive = false;
    bool isOnTheStartPoint = false;
    int nextPointIndex = 0;
    int idleAnimHash = 0;
    int sinkingAnimHash = 0;
};

}  // namespace Kestrel::CoveRun
