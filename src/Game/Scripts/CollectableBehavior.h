// A coin (or any collectable): pops in after the ones before it, is picked by the hull once per
// run, and comes back when the run is reset.
#pragma once

#include "IInteractable.h"
#include "Platform/Engine/Component.h"
#include "Platform/TemplateCore/CurrencyType.h"
#include "Platform/TemplateCore/TweenHandle.h"

namespace Platform::Render {
class MeshRenderer;
}
namespace Platform::Animator {
class Animator;
}
namespace Platform::TemplateCore {
class Pool;
}

namespace Kestrel::CoveRun {

class CollectableBehavior : public Platform::Engine::Component, public IInteractable {
public:
    // Editor-set.
    Platform::Engine::Handle<Platform::Animator::Animator> animator;
    Platform::Engine::Handle<Platform::Render::MeshRenderer> meshRenderer;
    Platform::TemplateCore::CurrencyType currency = Platform::TemplateCore::CurrencyType::Coins;

    static void ResetCounter();
    static int CounterValue() { return Counter; }

    void Awake() override;

    void Init();
    void Interact() override;
    void Reinit() override;

    bool Available() const { return available; }

    std::string TypeName() const override { return "Kestrel::CoveRun::CollectableBehavior"; }

private:
    static int Counter;
    static int IDLE_HASH();
    static int PICK_UP_HASH();

    Platform::TemplateCore::Pool* coinPickUpParticlePool = nullptr;
    Platform::TemplateCore::TweenHandle delayedCallTween;
    // The pending pop-in of this coin, so a pooled coin re-initialised early appears only once.
    Platform::TemplateCore::TweenHandle appearTween;
    bool available = false;

    void Appear();
};

}  // namespace Kestrel::CoveRun
