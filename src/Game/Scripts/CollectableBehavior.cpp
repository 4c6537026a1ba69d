/*
 * Runs a collectable from its delayed pop-in to its pick-up and back. Init hides it and schedules
 * Appear, Interact pays it out and schedules the hiding of its object, and Reinit restores it for
 * a new attempt. The available flag gates the pick-up, while the static Counter, shared by the
 * collectables, spaces out their appearance and has to be reset before a level's set is
 * initialised.
 */
#include "CollectableBehavior.h"

#include <cmath>

#include "Controllers/LevelController.h"
#include "GameTuning.h"
#include "Platform/Animator/Animator.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/TemplateCore/AudioController.h"
#include "Platform/TemplateCore/Pool.h"
#include "Platform/TemplateCore/PoolManager.h"
#include "Platform/TemplateCore/Tween.h"

namespace Kestrel::CoveRun {

using Platform::Animator::Animator;
using Platform::Engine::Handle;
using Platform::TemplateCore::Tween;

namespace {
constexpr const char* PICK_UP_PARTICLE_POOL = "CoinPickUpParticle";
}  // namespace

int CollectableBehavior::Counter = 0;

int CollectableBehavior::IDLE_HASH() {
    static const int hash = Animator::StringToHash("Idle");
    return hash;
}

int CollectableBehavior::PICK_UP_HASH() {
    static const int hash = Animator::StringToHash("PickUp");
    return hash;
}

void CollectableBehavior::ResetCounter() { Counter = 0; }

void CollectableBehavior::Awake() {
    using Platform::TemplateCore::PoolManager;
    // Looked up only if the pool exists by now; Interact tries again by name when this stays null.
    if (PoolManager::HasPool(PICK_UP_PARTICLE_POOL)) coinPickUpParticlePool = PoolManager::GetPoolByName(PICK_UP_PARTICLE_POOL);
}

void CollectableBehavior::Init() {
    if (meshRenderer) meshRenderer->SetEnabled(false);
    // A coin reused from the pool may still carry calls of its previous level.
    appearTween.Kill();
    delayedCallTween.Kill();
    available = false;

    Handle<CollectableBehavior> self(this);
    // The delay grows with the number initialised since ResetCounter: the first waits 0 intervals,
    // the third 2.
    appearTween = Tween::DelayedCall(static_cast<float>(Counter) * GameTuning::COIN_APPEAR_INTERVAL, [self] {
                      if (self) self->Appear();
                  }).SetOwner(*this);
    Counter += 1;
}

void CollectableBehavior::Appear() {
    available = true;
    if (meshRenderer) meshRenderer->SetEnabled(true);
    // A hide left over from an earlier pick-up would switch off the object that has just appeared.
    if (delayedCallTween.IsActive()) delayedCallTween.Kill();
    if (Animator* a = animator.Get()) {
        a->Rebind();
        // The start phase is the fraction of Counter / 100, so it stays below 1: a Counter of 130
        // gives 0.3.
        a->Play(IDLE_HASH(), 0, std::fmod(static_cast<float>(Counter) / 100.0f, 1.0f));
    }
}

void CollectableBehavior::Interact() {
    // Refuses a collectable that has not appeared yet and a second contact during the hide delay,
    // so it pays once.
    if (!available) return;
    available = false;
    LevelController::OnCurrencyPicked(currency, 1);
    Platform::Engine::Journal::Record("coin_picked", {{"currency", static_cast<int>(currency)}});

    if (!coinPickUpParticlePool) coinPickUpParticlePool = Platform::TemplateCore::PoolManager::GetPoolByName(PICK_UP_PARTICLE_POOL);
    if (coinPickUpParticlePool) coinPickUpParticlePool->GetPooledObject(transform().Position());

    using Platform::TemplateCore::AudioController;
    AudioController::PlaySound(AudioController::Sounds().coin, 1.0f, 1.0f);
    if (animator) animator->SetTrigger(PICK_UP_HASH());

    if (delayedCallTween.IsActive()) delayedCallTween.Kill();
    Handle<CollectableBehavior> self(this);
    delayedCallTween = Tween::DelayedCall(GameTuning::COIN_HIDE_DELAY, [self] {
                           if (self) self->gameObject().SetActive(false);
                       }).SetOwner(*this);
}

void CollectableBehavior::Reinit() {
    // Without this, a reset within the hide delay would see the object switched off again shortly
    // afterwards.
    if (delayedCallTween.IsActive()) delayedCallTween.Kill();
    gameObject().SetActive(true);
    if (animator) animator->Play(IDLE_HASH(), 0);
    available = true;
}

}  // namespace Kestrel::CoveRun
