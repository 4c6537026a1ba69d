/*
 * Moves a boat along a list of points, one physics step at a time, and handles its sinking, reset
 * and removal. Two things are kept in step: the behaviour's own transform leads, and the hull
 * follows through its rigidbody. Init puts the boat at rest, and StarMovement gives it a route and
 * sets it going. Reaching the last point and hitting an obstacle both pass through
 * OnMovementCompleted, which stops the boat and tells the level controller.
 */
#include "BoatBehaviour.h"

#include "CameraShake.h"
#include "Controllers/LevelController.h"
#include "GameTuning.h"
#include "Platform/Animator/Animator.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Random.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Physics/Rigidbody.h"
#include "Platform/TemplateCore/AudioController.h"
#include "Platform/TemplateCore/Vibration.h"
#include "StartPointBehaviour.h"
#include "TrailBehaviour.h"

namespace Kestrel::CoveRun {

using Platform::Animator::Animator;
using Platform::Engine::GameObject;
using Platform::Engine::Quaternion;
using Platform::Engine::Time;

using GameTuning::FOLLOW_FACTOR;
using GameTuning::KEEP_AWAKE_FORCE;

void BoatBehaviour::Awake() {
    // The other methods use transformRef without a null check, so Awake has to run before them.
    transformRef = &transform();
    idleAnimHash = Animator::StringToHash("Idle");
    sinkingAnimHash = Animator::StringToHash("Sinking");
}

void BoatBehaviour::Init(StartPointBehaviour* startPointRef, TrailBehaviour* trail) {
    isOnTheStartPoint = true;
    // A boat carried over from a run that was cut short rests again (the next level starts it).
    isMovementActive = false;
    if (particleRef) particleRef->SetActive(false);

    if (Platform::Engine::Transform* hull = graphicsOriginTransform.Get()) {
        hull->gameObject().SetActive(true);
        hull->SetPosition(transformRef->Position());
        hull->SetRotation(Quaternion::Identity());
        // Without a parent the hull no longer moves, hides or dies with this object, so
        // FixedUpdate, OnDisable and OnDestroy each deal with it themselves.
        hull->SetParent(nullptr, true);
    }
    if (graphicsRB) graphicsRB->SetIsKinematic(true);

    startPoint = startPointRef;
    trailRef = trail;

    // The random start time keeps several boats from idling in unison.
    if (graphicsAnimator) graphicsAnimator->Play(idleAnimHash, -1, Platform::Engine::Random::Value());
    pointsList.reset();
}

void BoatBehaviour::StarMovement(const std::vector<Vector3>& points) {
    // The first point places the boat and the second gives its heading, so a shorter route cannot
    // start.
    if (points.size() < 2) {
        Platform::Engine::Log::Warning("[Boat] A route needs at least two points; the boat stays where it is.");
        return;
    }
    pointsList = points;
    Platform::Engine::Transform* hull = graphicsOriginTransform.Get();
    if (hull) hull->SetPosition(points[0]);
    transformRef->SetPosition(points[0]);

    transformRef->LookAt(points[1]);
    if (hull) hull->SetRotation(transformRef->Rotation());

    // The boat already stands on point 0, so it heads for point 1 and the trail drops its first
    // point to match.
    nextPointIndex = 1;
    if (trailRef) trailRef->RemovePointOnTheBeginning();

    if (graphicsRB) graphicsRB->SetIsKinematic(false);

    isMovementActive = true;
    isOnTheStartPoint = false;
    if (particleRef) particleRef->SetActive(true);
}

void BoatBehaviour::FixedUpdate() {
    if (!isMovementActive) return;
    if (!pointsList) {
        StopMovement();
        return;
    }
    const std::vector<Vector3>& points = *pointsList;
    if (nextPointIndex >= static_cast<int>(points.size())) return;

    const float step = Time::FixedDeltaTime();
    // A point counts as reached once it is nearer than one full step of travel. At a speed of 5
    // and a step of 0.02 seconds that is 0.1 units. Without this margin the boat could overshoot
    // the point and turn back. At most one point is passed per step.
    if (Vector3::Distance(transformRef->Position(), points[static_cast<std::size_t>(nextPointIndex)]) < movementSpeed * step) {
        nextPointIndex += 1;
        if (trailRef) trailRef->RemovePointOnTheBeginning();
        // Must return here, since the LookAt below would read past the end of the route.
        if (nextPointIndex >= static_cast<int>(points.size())) {
            OnMovementCompleted();
            return;
        }
    }

    transformRef->LookAt(points[static_cast<std::size_t>(nextPointIndex)]);

    const Vector3 p = transformRef->Position();
    const Vector3 f = transformRef->Forward();
    // Works out as p + f * movementSpeed * step * FOLLOW_FACTOR, so the boat covers only that
    // share of a full step: with a factor of 0.5, a step of 0.1 units becomes 0.05.
    const Vector3 next = p + ((p + f * movementSpeed * step) - p) * FOLLOW_FACTOR;
    transformRef->SetPosition(next);

    if (Platform::Physics::Rigidbody* rb = graphicsRB.Get()) {
        rb->MovePosition(next);
        rb->AddForce(KEEP_AWAKE_FORCE);
        // The pointer first aims ahead along the course, then is blended from the body's present
        // rotation towards that aim. The hull therefore turns gradually at a corner, while the
        // leading transform turns at once.
        if (Platform::Engine::Transform* pointer = rotationPointerTransform.Get()) {
            pointer->LookAt(next + f);
            pointer->SetRotation(Quaternion::Lerp(rb->Rotation(), pointer->Rotation(), FOLLOW_FACTOR));
            rb->MoveRotation(pointer->Rotation());
        }
    }
}

void BoatBehaviour::OnMovementCompleted() {
    // Clears isMovementActive before the level is told, so a boat that has arrived ignores later
    // hits.
    StopMovement();
    if (LevelController* level = LevelController::Instance()) level->OnMovementCompleted();
}

void BoatBehaviour::StopMovement() {
    isMovementActive = false;
    if (graphicsRB) graphicsRB->SetIsKinematic(true);
}

void BoatBehaviour::ResetPosition() {
    // Makes the body kinematic before the hull is placed directly through its transform.
    StopMovement();
    if (particleRef) particleRef->SetActive(false);

    // Without a start point the leading transform stays where it is and the hull is brought to it.
    const Vector3 position = startPoint ? startPoint->Position() : transformRef->Position();
    const Quaternion rotation = startPoint ? startPoint->Rotation() : transformRef->Rotation();
    if (Platform::Engine::Transform* hull = graphicsOriginTransform.Get()) hull->SetPositionAndRotation(position, rotation);
    transformRef->SetPositionAndRotation(position, rotation);

    if (graphicsAnimator) graphicsAnimator->Play(idleAnimHash, -1, Platform::Engine::Random::Value());
    isOnTheStartPoint = true;
}

void BoatBehaviour::OnCollisionWithObstacle() {
    // A resting boat cannot sink, and a second obstacle touched in the same run is ignored,
    // because the first hit clears this flag.
    if (!isMovementActive) return;
    // The hit is felt: an impact and splash sound, the splash itself, a jolt of the view and
    // the phone's buzz, before the level's failed sound half a second later.
    Platform::TemplateCore::Vibration::Vibrate(Platform::TemplateCore::Vibration::Type::Hard);
    using Platform::TemplateCore::AudioController;
    AudioController::PlaySound(AudioController::Sounds().sink, 1.0f, 1.0f);
    if (GameObject* splash = sinkSplashObject.Get()) {
        splash->SetActive(false);  // a second hit replays it
        splash->SetActive(true);
    }
    CameraShake::Shake();
    // The end-of-route check runs first: with nobody left waiting, the level ends on the
    // current result before the loss is recorded.
    OnMovementCompleted();
    if (graphicsAnimator) graphicsAnimator->SetTrigger(sinkingAnimHash);
    Platform::Engine::Journal::Record("boat_sunk");
    LevelController::OnBoatDrowned();
}

void BoatBehaviour::HideHull() {
    // The hull stays hidden until Init switches it on again.
    if (Platform::Engine::Transform* hull = graphicsOriginTransform.Get()) hull->gameObject().SetActive(false);
}

void BoatBehaviour::OnDisable() { HideHull(); }

void BoatBehaviour::OnDestroy() {
    // A replaced boat leaves nothing behind: its detached hull and its own object (whose touch
    // target would otherwise still answer rays on the boat layer) go with the behaviour.
    if (Platform::Engine::Transform* hull = graphicsOriginTransform.Get()) {
        // When the hull sits on this very object, the call below already destroys it.
        if (&hull->gameObject() != &gameObject()) GameObject::Destroy(&hull->gameObject());
    }
    GameObject::Destroy(&gameObject());
}

}  // namespace Kestrel::CoveRun
