/*
 * Carries one swimmer through a run: waiting, then saved or drowned. Init stores the level's data
 * and puts the swimmer in its resting state, RunSimulation makes it saveable and starts the
 * countdown, and then either Save or the timer's callback ends the wait and tells the level
 * controller. ResetCharacter brings the same swimmer back for another attempt with the data kept
 * from Init.
 */
#include "CharacterBehaviour.h"

#include "Controllers/LevelController.h"
#include "LevelFailure.h"
#include "Platform/Animator/Animator.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Render/SpriteRenderer.h"
#include "WaitingTimerBehaviour.h"

namespace Kestrel::CoveRun {

using Platform::Animator::Animator;
using Platform::Engine::Handle;

CharacterBehaviour::CharacterBehaviour()
    : DRAWN_HASH(Animator::StringToHash("Drown")), IDLE_HASH(Animator::StringToHash("Idle")) {}

void CharacterBehaviour::Awake() { animatorRef = GetComponentInChildren<Animator>(true); }

void CharacterBehaviour::Init(const Kestrel::CharacterSave& characterData) {
    data = characterData;
    // Needs data to be set already, since the reset reads the waiting percentage from it for the
    // timer.
    ResetCharacter();
    if (animatorRef) animatorRef->SetTrigger(IDLE_HASH);
    if (bayRingObject) bayRingObject->SetActive(true);
    if (waitingTimerRef) {
        Handle<CharacterBehaviour> self(this);
        // The callback holds a handle and not a bare this, so a timer that outlives the swimmer
        // finds nothing to call.
        waitingTimerRef->Init(data.WaitingPercentage(), [self] {
            if (self) self->OnTimeIsUp();
        });
    }
}

void CharacterBehaviour::ResetCharacter() {
    isActive = false;
    isSaved = false;
    if (graphicsHolderTransform) graphicsHolderTransform->gameObject().SetActive(true);
    // The splash of a save in the run being reset ends with it.
    if (pickedUpParticleObject) pickedUpParticleObject->SetActive(false);

    if (waitingTimerRef) {
        Handle<CharacterBehaviour> self(this);
        waitingTimerRef->Init(data.WaitingPercentage(), [self] {
            if (self) self->OnTimeIsUp();
        });
    }

    if (zoneIdicatorObject) zoneIdicatorObject->SetActive(true);
    if (zoneIndicatorSprRenderer) zoneIndicatorSprRenderer->color = unselectedZoneColor;

    if (animatorRef) animatorRef->SetTrigger(IDLE_HASH);
    if (bayRingObject) bayRingObject->SetActive(true);
}

void CharacterBehaviour::RunSimulation() {
    // Marked waiting before the countdown starts: a timer with no time at all ends inside the
    // start call, and that swimmer must count as drowned, not stay saveable.
    isActive = true;
    if (waitingTimerRef) waitingTimerRef->RunCountdown();
    if (zoneIdicatorObject) zoneIdicatorObject->SetActive(false);
}

void CharacterBehaviour::Save() {
    // RunSimulation raises isActive, so a touch before the run, a second touch or one after
    // drowning ends here, and the level counts the swimmer once.
    if (isSaved || !isActive) return;
    isActive = false;
    isSaved = true;
    if (graphicsHolderTransform) graphicsHolderTransform->gameObject().SetActive(false);
    if (waitingTimerRef) waitingTimerRef->HideTimer();
    if (pickedUpParticleObject) pickedUpParticleObject->SetActive(true);
    Platform::Engine::Journal::Record("swimmer_saved");
    if (LevelController* level = LevelController::Instance()) level->OnCharacterSaved();
}

void CharacterBehaviour::OnTimeIsUp() {
    // Clearing this closes the way to Save, although isSaved stays false for a drowned swimmer.
    isActive = false;
    if (animatorRef) animatorRef->SetTrigger(DRAWN_HASH);
    if (bayRingObject) bayRingObject->SetActive(false);
    Platform::Engine::Journal::Record("swimmer_drowned");
    // Noted before the level controller hears of it, because that call can end the level and run
    // the failure handling at once.
    LevelFailure::NoteDrowned(gameObject());
    if (LevelController* level = LevelController::Instance()) level->OnCharacterDrowned();
}

void CharacterBehaviour::InitTimerForLevelEditor(float waitingPercentage) {
    if (waitingTimerRef) waitingTimerRef->InitTimerForLevelEditor(waitingPercentage);
}

}  // namespace Kestrel::CoveRun
