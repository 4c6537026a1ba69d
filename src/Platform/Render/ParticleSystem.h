// A particle effect (coin pick-up sparkle, splash, wake). Play starts a burst or a continuous
// emission; the render system simulates and draws the particles from these settings.
#pragma once

#include "Platform/Render/Renderer.h"

namespace Platform::Render {

class ParticleSystem : public Renderer {
public:
    enum class Kind { Burst, Continuous };
    Kind kind = Kind::Burst;
    int burstCount = 12;         // particles of one burst
    float emissionRate = 20.0f;  // particles per second while continuous
    float lifetime = 0.6f;       // seconds
    float speed = 2.0f;          // world units per second
    float particleSize = 0.15f;  // world units
    bool playOnEnable = true;

    void Play() { playing_ = true; playStartTime_ = -1; ++playCount_; }
    void Stop() { playing_ = false; }
    bool IsPlaying() const { return playing_ && IsActiveAndEnabled(); }
    int PlayCount() const { return playCount_; }
    void OnEnable() override {
        if (playOnEnable) Play();
    }
    std::string TypeName() const override { return "Platform::Render::ParticleSystem"; }

    double playStartTime_ = -1;  // set by the render system when it starts simulating a play

private:
    bool playing_ = false;
    int playCount_ = 0;
};

}  // namespace Platform::Render
