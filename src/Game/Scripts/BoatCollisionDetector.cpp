/*
 * Turns the hull's trigger contacts into game events. The object met gets its own Interact call
 * first, if one of its live components offers it; after that its tag decides whether a swimmer is
 * saved or the boat is told of a collision. An object with neither tag gets no more than the
 * Interact call.
 */
#include "BoatCollisionDetector.h"

#include "BoatBehaviour.h"
#include "CharacterBehaviour.h"
#include "GameLayers.h"
#include "IInteractable.h"
#include "LevelFailure.h"
#include "MovingObstacle/MovingObstacleBehaviour.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Physics/Collider.h"

namespace Kestrel::CoveRun {

namespace {
IInteractable* FindInteractable(const Platform::Engine::GameObject& go) {
    for (const auto& component : go.Components()) {
        if (!component->IsAlive()) continue;
        if (auto* interactable = dynamic_cast<IInteractable*>(component.get())) return interactable;
    }
    return nullptr;
}
}  // namespace

void BoatCollisionDetector::OnTriggerEnter(Platform::Physics::Collider& other) {
    Platform::Engine::Handle<Platform::Physics::Collider> otherRef(&other);
    if (IInteractable* interactable = FindInteractable(other.gameObject())) interactable->Interact();
    // Interact may have changed the scene; the collider is only read while it still exists.
    if (!otherRef) return;

    if (other.CompareTag(GameLayers::CHARACTER_TAG)) {
        if (auto* character = other.gameObject().GetComponentInParent<CharacterBehaviour>()) character->Save();
    } else if (other.CompareTag(GameLayers::OBSTACLE_TAG)) {
        if (BoatBehaviour* b = boat.Get()) {
            // A boat already at rest still gets the collision call below, but no sinking is noted
            // for it, so the recorded cause comes from a hit made under way.
            if (b->IsMovementActive()) {
                const bool moving = other.gameObject().GetComponentInParent<MovingObstacleBehaviour>() != nullptr;
                LevelFailure::NoteSunk(other.gameObject(), moving);
            }
            b->OnCollisionWithObstacle();
        }
    }
}

}  // namespace Kestrel::CoveRun
