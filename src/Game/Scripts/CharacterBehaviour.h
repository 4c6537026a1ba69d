// A swimmer waiting for the boat: saved when the hull reaches it in time, drowned when its
// timer runs out. Both outcomes go to the level controller.
#pragma once

#include "LevelsSystem/CharacterSave.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"

namespace Platform::Render {
class SpriteRenderer;
}
namespace Platform::Animator {
class Animator;
}

namespace Kestrel::CoveRun {

class WaitingTimerBehaviour;

class CharacterBehaviour : public Platform::Engine::Component {
public:
    CharacterBehaviour();

    // Editor-set.
    Platform::Engine::Color unselectedZoneColor = Platform::Engine::Color::White();
    Platform::Engine::Handle<WaitingTimerBehaviour> waitingTimerRef;
    Platform::Engine::Handle<Platform::Engine::Transform> graphicsHolderTransform;
    Platform::Engine::Handle<Platform::Engine::GameObject> pickedUpParticleObject;
    Platform::Engine::Handle<Platform::Engine::GameObject> bayRingObject;
    Platform::Engine::Handle<Platform::Engine::GameObject> zoneIdicatorObject;  // spelt so on purpose: the scene data's name
    Platform::Engine::Handle<Platform::Render::SpriteRenderer> zoneIndicatorSprRenderer;

    void Awake() override;

    void Init(const Kestrel::CharacterSave& characterData);
    void ResetCharacter();
    void RunSimulation();
    void Save();
    void InitTimerForLevelEditor(float waitingPercentage);

    bool IsActive() const { return isActive; }
    bool IsSaved() const { return isSaved; }
    const Kestrel::CharacterSave& Data() const { return data; }

    std::string TypeName() const override { return "Kestrel::CoveRun::CharacterBehaviour"; }

private:
    void OnTimeIsUp();

    bool isActive = false;
    bool isSaved = false;
    Kestrel::CharacterSave data;
    Platform::Engine::Handle<Platform::Animator::Animator> animatorRef;
    int DRAWN_HASH;
    int IDLE_HASH;
};

}  // namespace Kestrel::CoveRun
