// The start point marker: where every route begins and where the boat rests.
#pragma once

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"

namespace Platform::Render {
class SpriteRenderer;
}
namespace Platform::Animator {
class Animator;
}

namespace Kestrel::CoveRun {

class StartPointBehaviour : public Platform::Engine::Component {
public:
    // Editor-set.
    Platform::Engine::Handle<Platform::Render::SpriteRenderer> graphicsSpRenderer;

    void Awake() override;

    // Can be called again to return the marker to its idle, visible, untinted state; the sprite
    // part is skipped when graphicsSpRenderer is empty.
    void Init();
    void PlayLightAnimation();
    void PlayIdleAnimation();

    Platform::Engine::Vector3 Position() const;
    Platform::Engine::Quaternion Rotation() const;
    // May be null, so callers must check it.
    Platform::Render::SpriteRenderer* MainRenderer() const { return graphicsSpRenderer.Get(); }

    std::string TypeName() const override { return "Kestrel::CoveRun::StartPointBehaviour"; }

private:
    // Filled by Awake; while it is empty the Play methods do nothing.
    Platform::Engine::Handle<Platform::Animator::Animator> animatorRef;
    // Trigger hashes, 0 until Awake computes them.
    int idleAnimationHash = 0;
    int lightAnimationHash = 0;
};

}  // namespace Kestrel::CoveRun
