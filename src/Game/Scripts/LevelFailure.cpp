/*
 * Keeps a single record of why the level was lost and drives the ring that points at the cause. A
 * drowning or a sinking is noted as it happens; OnLevelFailed then reads the record, journals it
 * and hands the object to the marker, which follows it in LateUpdate. Clear resets both the record
 * and the marker, so it has to run between attempts or the old cause carries over.
 */
#include "LevelFailure.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Transform.h"

namespace Kestrel::CoveRun {

using Platform::Engine::GameObject;
using Platform::Engine::Handle;

namespace {

struct Failure {
    LossReason reason = LossReason::None;
    Handle<GameObject> atFault;
};

// A function-local static, built on the first call, so the record outlives any one level until
// Clear assigns a fresh one.
Failure& Current() {
    static Failure failure;
    return failure;
}

Handle<FaultMarker>& MarkerInstance() {
    static Handle<FaultMarker> marker;
    return marker;
}

}  // namespace

void LevelFailure::Clear() {
    Current() = Failure{};
    if (FaultMarker* marker = FaultMarker::Instance()) marker->Hide();
}

void LevelFailure::NoteDrowned(GameObject& swimmer) {
    Failure& f = Current();
    // Two drownings in a row leave the second swimmer at fault, but a drowning after HitRock
    // changes nothing: the rock stays at fault.
    if (f.reason == LossReason::HitRock || f.reason == LossReason::HitBoat) return;
    f.reason = LossReason::TimeRanOut;
    f.atFault = Handle<GameObject>(&swimmer);
}

void LevelFailure::NoteSunk(GameObject& obstacle, bool movingObstacle) {
    Failure& f = Current();
    f.reason = movingObstacle ? LossReason::HitBoat : LossReason::HitRock;
    f.atFault = Handle<GameObject>(&obstacle);
}

void LevelFailure::OnLevelFailed() {
    const Failure& f = Current();
    // Journalled even when no cause was noted, under the name "none"; the handle is then empty and
    // the marker is not shown.
    Platform::Engine::Journal::Record("loss_reason", {{"reason", Name(f.reason)}});
    if (FaultMarker* marker = FaultMarker::Instance()) {
        if (GameObject* target = f.atFault.Get()) marker->ShowAt(target);
    }
}

LossReason LevelFailure::Reason() { return Current().reason; }

GameObject* LevelFailure::AtFault() { return Current().atFault.Get(); }

std::string LevelFailure::Message(LossReason reason) {
    switch (reason) {
        case LossReason::TimeRanOut: return "A swimmer's time ran out";
        case LossReason::HitRock: return "The boat hit a rock";
        case LossReason::HitBoat: return "The boat hit another boat";
        case LossReason::None: break;
    }
    // None ends up here, as would a value outside the enumeration. Without a default label the
    // compiler can warn about a reason that has no case.
    return "Nobody was saved";
}

std::string LevelFailure::IconSprite(LossReason reason) {
    switch (reason) {
        case LossReason::TimeRanOut: return "Clock";
        case LossReason::HitRock: return "RockIcon";
        case LossReason::HitBoat: return "BoatCrash";
        case LossReason::None: break;
    }
    return "Cross";
}

const char* LevelFailure::Name(LossReason reason) {
    switch (reason) {
        case LossReason::TimeRanOut: return "time_ran_out";
        case LossReason::HitRock: return "hit_rock";
        case LossReason::HitBoat: return "hit_boat";
        case LossReason::None: break;
    }
    return "none";
}

// --- The marker ----------------------------------------------------------------------------

FaultMarker* FaultMarker::Instance() { return MarkerInstance().Get(); }

void FaultMarker::Awake() {
    // The marker registers itself before it is switched off, because Instance() must still find it
    // while hidden for ShowAt to switch it on.
    MarkerInstance() = Handle<FaultMarker>(this);
    gameObject().SetActive(false);
}

void FaultMarker::OnDestroy() {
    // Another marker may have registered since; the handle is cleared just when it still refers to
    // this one.
    if (MarkerInstance().Get() == this) MarkerInstance() = Handle<FaultMarker>();
}

void FaultMarker::ShowAt(GameObject* newTarget) {
    target = Handle<GameObject>(newTarget);
    if (!newTarget) return Hide();
    gameObject().GetTransform().SetPosition(newTarget->GetTransform().Position());
    gameObject().SetActive(true);
}

void FaultMarker::Hide() {
    target = Handle<GameObject>();
    gameObject().SetActive(false);
}

bool FaultMarker::IsShown() const { return gameObject().ActiveSelf(); }

void FaultMarker::LateUpdate() {
    GameObject* t = target.Get();
    if (!t || !t->ActiveInHierarchy()) {
        // The object went back to its pool (a new level): nothing to point at any more.
        Hide();
        return;
    }
    Platform::Engine::Vector3 at = t->GetTransform().Position();
    // Drops the height so the ring stays at y = 0 while its object sinks: (3, -2, 7) becomes (3,
    // 0, 7).
    at.y = 0.0f;
    gameObject().GetTransform().SetPosition(at);
}

}  // namespace Kestrel::CoveRun
