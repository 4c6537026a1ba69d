/*
 * Turns a level's obstacle data into a list of route points and moves the object along them in
 * fixed steps. Init must follow Awake, which caches the transform; it builds pointsList, places
 * the object and fills a pooled line with the route. StarMovement then raises isMovementActive,
 * and FixedUpdate steers towards pointsList[nextPointIndex] until an unlooped route ends or
 * StopMovement, Interact or ResetPosition lowers the flag. Starting, resetting and looping share
 * effectTween, and each kills the pending call so that it cannot override the new choice.
 */
#include "Game/Scripts/MovingObstacle/MovingObstacleBehaviour.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/Scripts/GameTuning.h"
#include "Game/Scripts/MovingObstacle/MovingObstaclePathRenderer.h"
#include "Platform/Animator/Animator.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Random.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/TemplateCore/Pool.h"
#include "Platform/TemplateCore/PoolManager.h"
#include "Platform/TemplateCore/Tween.h"

namespace Kestrel::CoveRun {

using Platform::Animator::Animator;
using Platform::Engine::Log;
using Platform::Engine::Quaternion;

namespace {
constexpr const char* PATH_RENDERER_POOL = "MovingObstaclePathRenderer";
using GameTuning::FOLLOW_FACTOR;
// Below this distance a linear route has no direction (world units).
constexpr float MIN_DIRECTION_LENGTH = 0.00001f;
// A full turn as the circle loop compares it (radians, float).
constexpr float FULL_TURN = -6.2831855f;
// Far more points than any sensible spacing gives; only broken data reaches it.
constexpr std::size_t MAX_ROUTE_POINTS = 100000;
}  // namespace

void MovingObstacleBehaviour::Awake() {
    transformRef = &transform();
    idleAnimHash = Animator::StringToHash("Idle");
    sinkingAnimHash = Animator::StringToHash("Sinking");
}

void MovingObstacleBehaviour::Init(const MovingObstacleSave& save) {
    pathRendererPool = Platform::TemplateCore::PoolManager::GetPoolByName(PATH_RENDERER_POOL);
    data = save;
    // A pooled obstacle may come back from a level that was left mid-run.
    isMovementActive = false;
    // Killed before hiding: a delayed call still pending from the earlier use would switch the
    // effect back on.
    effectTween.Kill();
    ShowMovementEffect(false);

    pointsList = GeneratePointsList();
    // Both generators return at least one point, so front() exists; a one-point route leaves the
    // heading alone.
    transformRef->SetPosition(pointsList.front());
    if (pointsList.size() > 1) transformRef->LookAt(pointsList[1]);

    pathRenderer.Reset();
    if (pathRendererPool) {
        if (Platform::Engine::GameObject* line = pathRendererPool->GetPooledObject()) {
            pathRenderer = line->GetComponent<MovingObstaclePathRenderer>();
        }
    }
    if (MovingObstaclePathRenderer* line = pathRenderer.Get()) {
        const bool circle = data.type == MovingObstacleType::Circle;
        // A circle's list stops short of its first point, so the loop flag is what draws the
        // closing segment.
        if (line->lineRenderer) line->lineRenderer->loop = circle;
        if (circle) {
            line->GeneratePath(pointsList);
        } else {
            line->GeneratePath({data.linearMovementStartPosition, data.linearMovementFinishPosition});
        }
    }

    isOnTheStartPoint = true;
    nextPointIndex = 0;
    if (Platform::Engine::Transform* model = graphicsOriginTransform.Get()) {
        model->gameObject().SetActive(true);
        model->SetPosition(transformRef->Position());
        model->SetRotation(Quaternion::Identity());
    }
    if (graphicsAnimator) graphicsAnimator->Play(idleAnimHash, -1, Platform::Engine::Random::Value());
}

std::vector<Vector3> MovingObstacleBehaviour::GeneratePointsList() const {
    return data.type == MovingObstacleType::Circle ? GenerateCircularPath() : GenerateLinearPath();
}

// Walks from start to finish in strides of pathPointsOffset and pulls an overshooting last point
// back onto the finish. With a spacing of 0.5 and a length of 1.2, s runs 0.5, 1.0, 1.5, giving
// points at 0, 0.5, 1.0 and 1.2. A length of 0 gives the start alone.
std::vector<Vector3> MovingObstacleBehaviour::GenerateLinearPath() const {
    const Vector3 start = data.linearMovementStartPosition;
    const Vector3 finish = data.linearMovementFinishPosition;
    std::vector<Vector3> route{start};
    const float d = Vector3::Distance(start, finish);
    // The negated comparison catches NaN as well as zero and negative spacings, with which s would
    // never reach d.
    if (!(pathPointsOffset > 0.0f) || !std::isfinite(pathPointsOffset) || !std::isfinite(d)) {
        Log::Error("[Moving Obstacle] A route spacing of " + std::to_string(pathPointsOffset) +
                   " cannot be walked; the obstacle goes straight from its start to its finish.");
        route.push_back(finish);
        return route;
    }
    const Vector3 u = d > MIN_DIRECTION_LENGTH ? (finish - start) / d : Vector3::Zero();
    if (d > 0.0f) {
        float s = 0.0f;
        do {
            route.push_back(route.back() + u * pathPointsOffset);
            s += pathPointsOffset;
        } while (s < d && route.size() < MAX_ROUTE_POINTS);
        // The last step went past the finish (or the walk was cut short): end on the finish.
        if (s > d || route.size() >= MAX_ROUTE_POINTS) route.back() = finish;
    }
    if (data.inverseDirection) std::reverse(route.begin(), route.end());
    return route;
}

// Steps the angle down from 0 by pathPointsOffset / r radians until a full turn is reached. With a
// spacing of 0.5 and a radius of 1 the angles are 0, -0.5 and so on to -6.0, which is 13 points;
// the remaining 0.28 is covered by going from the last point to the first.
std::vector<Vector3> MovingObstacleBehaviour::GenerateCircularPath() const {
    const Vector3 center = data.circlarMovementCenter;
    const float r = data.circlarMovementRadius;
    // The angle whose arc is pathPointsOffset long, in this order of float operations.
    const float step = pathPointsOffset * 180.0f / (r * 3.1415927f) * 0.017453292f;
    std::vector<Vector3> route;
    // Catches a negative radius and NaN; the single point keeps the list non-empty for Init.
    if (!(step > 0.0f)) {
        Log::Error("[Moving Obstacle] A circle of radius " + std::to_string(r) + " with points " +
                   std::to_string(pathPointsOffset) + " apart cannot be walked; the obstacle stays put.");
        route.push_back(center + Vector3(r, 0.0f, 0.0f));
    } else {
        float a = 0.0f;
        while (a > FULL_TURN && route.size() < MAX_ROUTE_POINTS) {
            route.push_back(center + Vector3(std::cos(a) * r, 0.0f, std::sin(a) * r));
            const float next = a - step;
            if (next == a) break;  // a step too small to change the angle would never end
            a = next;
        }
    }
    if (data.inverseDirection) std::reverse(route.begin(), route.end());
    return route;
}

// Advances the target by at most one point per step, then moves. On a one-point route the index 1
// set by StarMovement is already past the end, so the obstacle stays where it is.
void MovingObstacleBehaviour::FixedUpdate() {
    if (!isMovementActive) return;
    if (pointsList.empty()) {
        isMovementActive = false;
        return;
    }
    const int count = static_cast<int>(pointsList.size());
    if (nextPointIndex >= count) return;

    const float step = Platform::Engine::Time::FixedDeltaTime();
    // Arrival is measured with the full step, while the move below covers only FOLLOW_FACTOR of
    // it. At 15 units per second, a 0.02 s step and a factor of 0.3, a point counts as reached
    // within 0.3 units and one step moves 0.09.
    if (Vector3::Distance(transformRef->Position(), pointsList[static_cast<std::size_t>(nextPointIndex)]) <
        data.movementSpeed * step) {
        nextPointIndex += 1;
        if (nextPointIndex >= count) {
            if (!data.loopedMovement) {
                isMovementActive = false;
                return;
            }
            if (data.type == MovingObstacleType::Circle) {
                nextPointIndex = 0;
            } else {
                // Unlike a circle, a straight route restarts by jumping to its first point, so the
                // next target is point 1; min keeps the index inside the list.
                nextPointIndex = std::min(1, count - 1);
                transformRef->SetPosition(pointsList.front());
                transformRef->LookAt(pointsList[static_cast<std::size_t>(nextPointIndex)]);
                if (graphicsOriginTransform) graphicsOriginTransform->SetRotation(transformRef->Rotation());
                ShowMovementEffect(false);
                // Without this, the call left from an earlier loop could end the new hiding time
                // early.
                effectTween.Kill();
                Platform::Engine::Handle<MovingObstacleBehaviour> self(this);
                effectTween = Platform::TemplateCore::Tween::DelayedCall(GameTuning::OBSTACLE_EFFECT_HIDE_SECONDS, [self] {
                                  if (self) self->ShowMovementEffect(true);
                              }).SetOwner(*this);
            }
        }
    }

    // The old rotation is read before LookAt overwrites it. The move uses the full look direction
    // while the stored rotation turns only FOLLOW_FACTOR of the way, so the facing lags behind the
    // course in a bend.
    const Quaternion r0 = transformRef->Rotation();
    transformRef->LookAt(pointsList[static_cast<std::size_t>(nextPointIndex)]);
    const Quaternion look = transformRef->Rotation();
    const Vector3 p = transformRef->Position();
    const Vector3 f = transformRef->Forward();
    transformRef->SetPosition(p + ((p + f * data.movementSpeed * step) - p) * FOLLOW_FACTOR);
    transformRef->SetRotation(Quaternion::Lerp(r0, look, FOLLOW_FACTOR));
}

void MovingObstacleBehaviour::PlaceAtStart() {
    if (pointsList.empty()) return;
    transformRef->SetPosition(pointsList.front());
    if (pointsList.size() > 1) transformRef->LookAt(pointsList[1]);
    if (Platform::Engine::Transform* model = graphicsOriginTransform.Get()) {
        model->SetPosition(pointsList.front());
        model->SetRotation(transformRef->Rotation());
    }
}

void MovingObstacleBehaviour::StarMovement() {
    effectTween.Kill();
    PlaceAtStart();
    nextPointIndex = 1;
    isMovementActive = true;
    isOnTheStartPoint = false;
    ShowMovementEffect(true);
}

// nextPointIndex keeps its old value, which has no effect while the flag is down; StarMovement
// sets it again.
void MovingObstacleBehaviour::ResetPosition() {
    isMovementActive = false;
    effectTween.Kill();
    ShowMovementEffect(false);
    PlaceAtStart();
    if (graphicsAnimator) graphicsAnimator->Play(idleAnimHash, -1, Platform::Engine::Random::Value());
    isOnTheStartPoint = true;
}

void MovingObstacleBehaviour::StopMovement() { isMovementActive = false; }

void MovingObstacleBehaviour::Interact() { isMovementActive = false; }

void MovingObstacleBehaviour::Reinit() { ResetPosition(); }

void MovingObstacleBehaviour::ShowMovementEffect(bool shown) {
    if (particleRef) particleRef->SetActive(shown);
}

// Init switches the model's object on separately, so it is switched off separately here and stays
// hidden until the next Init.
void MovingObstacleBehaviour::OnDisable() {
    if (Platform::Engine::Transform* model = graphicsOriginTransform.Get()) model->gameObject().SetActive(false);
}

}  // namespace Kestrel::CoveRun
