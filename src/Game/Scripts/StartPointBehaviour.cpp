/*
 * Puts the start marker into its resting look and switches its animation between idle and
 * highlight by setting animator triggers. Awake finds the animator and computes the trigger
 * hashes, so it has to run before the Play methods can have an effect, including the idle trigger
 * set by Init.
 */
#include "StartPointBehaviour.h"

#include "Platform/Animator/Animator.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Render/SpriteRenderer.h"

namespace Kestrel::CoveRun {

using Platform::Animator::Animator;

void StartPointBehaviour::Awake() {
    animatorRef = GetComponentInChildren<Animator>(true);
    idleAnimationHash = Animator::StringToHash("IdleAnimation");
    lightAnimationHash = Animator::StringToHash("LightHighlight");
}

void StartPointBehaviour::Init() {
    PlayIdleAnimation();
    if (Platform::Render::SpriteRenderer* sprite = graphicsSpRenderer.Get()) {
        sprite->gameObject().SetActive(true);
        // White at full opacity undoes a tint or fade left on the sprite.
        sprite->color = Platform::Engine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void StartPointBehaviour::PlayLightAnimation() {
    if (animatorRef) animatorRef->SetTrigger(lightAnimationHash);
}

void StartPointBehaviour::PlayIdleAnimation() {
    if (animatorRef) animatorRef->SetTrigger(idleAnimationHash);
}

Platform::Engine::Vector3 StartPointBehaviour::Position() const { return transform().Position(); }

Platform::Engine::Quaternion StartPointBehaviour::Rotation() const { return transform().Rotation(); }

}  // namespace Kestrel::CoveRun
