// A short shake of the camera when the boat hits something: the view jolts and settles within a
// third of a second. The camera's resting place is kept, so a shake never moves it for good.
#pragma once

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"

namespace Kestrel::CoveRun {

class CameraShake : public Platform::Engine::Component {
public:
    static constexpr float SECONDS = 0.35f;    // of scaled time
    static constexpr float AMPLITUDE = 0.28f;  // world units at the start, dying away
    static constexpr float SWINGS_PER_SECOND = 22.0f;

    // Shakes the camera that carries one; nothing without such a camera.
    static void Shake();
    static CameraShake* Instance();

    bool IsShaking() const { return left > 0.0f; }
    // The offset of this frame from the resting place.
    Platform::Engine::Vector3 Offset() const { return offset; }

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    std::string TypeName() const override { return "Kestrel::CoveRun::CameraShake"; }

private:
    void Begin(float seconds);

    Platform::Engine::Vector3 rest;
    Platform::Engine::Vector3 offset;
    float left = 0.0f;
};

}  // namespace Kestrel::CoveRun
