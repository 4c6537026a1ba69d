// A platform service stepped by the world at fixed points of the frame (physics, tweens,
// rendering, input). Systems are owned elsewhere and register with the world they serve.
#pragma once

namespace Platform::Engine {

class GameObject;
class Component;

class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // After input, before Update.
    virtual void OnFrameStart() {}
    // One physics step of `dt` seconds, after every FixedUpdate of that step.
    virtual void OnFixedStep(float /*dt*/) {}
    // In the routines and delayed calls phase (scaled and unscaled seconds of this frame).
    virtual void OnLateTimers(float /*scaledDt*/, float /*unscaledDt*/) {}
    // After LateUpdate: draw the frame.
    virtual void OnRender() {}
    // A component is about to be destroyed (drop any pointer to it).
    virtual void OnComponentDestroyed(Component& /*component*/) {}
};

}  // namespace Platform::Engine
