// A particle effect (coin pick-up sparkle, splash, wake). Play starts a burst or a continuous
// emission. The system simulates its own particles in LateUpdate on scaled game time, so an
// effect looks the same in a window, in a headless screenshot and after a pause; the render
// system only draws them by art name.
//
// Particles live in world space: a wake stays on the water where it was laid while its emitter
// sails on. Random spreads come from a generator of the system's own, never the game's, so
// effects do not change the game's seeded random choices.
#pragma once

#include <cstdint>
#include <vector>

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
    // Share of the speed lost per second (water slows splashes and foam quickly).
    float damping = 2.5f;
    // Upper bound on live particles, whatever the settings ask.
    static constexpr int MAX_PARTICLES = 512;

    struct Particle {
        Engine::Vector3 position;  // world units
        Engine::Vector3 velocity;  // world units per second
        float age = 0;             // seconds
        float lifetime = 1;        // seconds
        float size = 0.1f;         // world units
        float spin = 0;            // radians, for art that turns
        std::uint32_t seed = 0;    // per-particle variation for the art
    };

    void Play() { playing_ = true; playStartTime_ = -1; ++playCount_; }
    void Stop() { playing_ = false; }
    bool IsPlaying() const { return playing_ && IsActiveAndEnabled(); }
    int PlayCount() const { return playCount_; }
    void OnEnable() override {
        particles_.clear();
        if (playOnEnable) Play();
    }
    void OnDisable() override { particles_.clear(); }
    void LateUpdate() override;

    // Advances the effect by `seconds` of game time (LateUpdate does it each frame).
    void Simulate(float seconds);
    const std::vector<Particle>& Particles() const { return particles_; }
    // 0..1 share of a particle's life gone.
    static float LifeFraction(const Particle& p) { return p.lifetime > 0 ? p.age / p.lifetime : 1.0f; }

    std::string TypeName() const override { return "Platform::Render::ParticleSystem"; }

    double playStartTime_ = -1;  // game seconds at which the current play started simulating

private:
    void Emit(int count);
    float NextRandom();  // [0, 1)

    bool playing_ = false;
    int playCount_ = 0;
    int simulatedPlay_ = 0;     // the play whose burst has been emitted
    float emitCarry_ = 0;       // fractional particles owed by a continuous emission
    std::uint64_t random_ = 0;  // generator state; seeded from the object on first use
    std::vector<Particle> particles_;
};

}  // namespace Platform::Render
