/*
 * Ages, moves and spawns the particles of one effect. LateUpdate hands the frame time to Simulate,
 * which first advances and removes old particles, then emits new ones while playing. Play itself
 * only raises a counter; Simulate notices the change and starts the burst or resets the continuous
 * emission.
 */
#include "Platform/Render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Time.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Engine/World.h"

namespace Platform::Render {

using Engine::Vector3;

float ParticleSystem::NextRandom() {
    // A xorshift state of 0 would stay 0 for good, so 0 can stand for "not seeded yet".
    if (random_ == 0) random_ = 0x9E3779B97F4A7C15ull ^ (InstanceId() * 0xBF58476D1CE4E5B9ull) ^ 1ull;
    // xorshift64*: plenty for visual spread.
    random_ ^= random_ >> 12;
    random_ ^= random_ << 25;
    random_ ^= random_ >> 27;
    const std::uint64_t r = random_ * 2685821657736338717ull;
    // The top 24 bits fit a float exactly, so the largest result is just below 1 and never rounds
    // up to it.
    return static_cast<float>(r >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::Emit(int count) {
    const Vector3 origin = transform().Position();
    const Vector3 forward = transform().Forward();
    // Particles over the limit are dropped, not postponed: with 510 alive, a burst of 12 adds two.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < MAX_PARTICLES; ++i) {
        Particle p;
        const float angle = NextRandom() * 6.2831853f;
        const float spread = 0.45f + 0.55f * NextRandom();
        Vector3 dir{std::cos(angle), 0.0f, std::sin(angle)};
        if (kind == Kind::Continuous) {
            // Foam drifts out sideways and back from the emitter's heading.
            const Vector3 side{forward.z, 0.0f, -forward.x};
            const float s = NextRandom() < 0.5f ? -1.0f : 1.0f;
            dir = (side * s + forward * (-0.6f)).Normalized();
        }
        p.position = origin;
        p.velocity = dir * (speed * spread);
        p.velocity.y = speed * 0.5f * NextRandom();
        p.lifetime = std::max(lifetime * (0.7f + 0.3f * NextRandom()), 0.01f);
        p.size = particleSize * (0.7f + 0.6f * NextRandom());
        p.spin = NextRandom() * 6.2831853f;
        p.seed = static_cast<std::uint32_t>(NextRandom() * 16777216.0f);
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float seconds) {
    // Written as a negation so that NaN is caught along with negative times.
    if (!(seconds >= 0)) seconds = 0;
    // Exponential decay makes the speed loss independent of the frame rate: two half steps
    // multiply to the same factor as one whole step.
    const float keep = std::exp(-damping * seconds);
    for (Particle& p : particles_) {
        p.age += seconds;
        p.position += p.velocity * seconds;
        p.velocity = p.velocity * keep;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());

    // Placed after the ageing above, so particles already in flight live out their time after
    // Stop.
    if (!playing_) return;
    // Several Play calls between two steps start a single burst, as only the latest count is
    // compared.
    if (simulatedPlay_ != playCount_) {
        simulatedPlay_ = playCount_;
        playStartTime_ = Engine::World::CurrentOrNull() ? Engine::Time::TimeSeconds() : 0.0;
        emitCarry_ = 0;
        if (kind == Kind::Burst) Emit(std::max(burstCount, 0));
    }
    if (kind == Kind::Continuous) {
        // At 20 per second and steps of 0.016 s, 0.32 is owed per step; the fourth reaches 1.28,
        // emits one and carries 0.28 on.
        emitCarry_ += std::max(emissionRate, 0.0f) * seconds;
        const int whole = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(whole);
        Emit(whole);
    } else if (particles_.empty()) {
        // A burst is over once its last particle has gone.
        playing_ = false;
    }
}

void ParticleSystem::LateUpdate() { Simulate(Engine::Time::DeltaTime()); }

}  // namespace Platform::Render
