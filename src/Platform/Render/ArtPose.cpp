/*
 * Turns a state name and its time into scale, tilt, offset, alpha and glow values. From picks the
 * inputs, either layer 0 of the animator or a clock-driven idle, and ForState computes the pose
 * from them. Nothing is kept between calls, so equal inputs give equal poses. One-shot states
 * clamp their time and hold their last pose, while looping ones feed it to a sine.
 */
#include "Platform/Render/ArtPose.h"

#include <cmath>

#include "Platform/Animator/Animator.h"

namespace Platform::Render {

using Engine::Mathf::TWO_PI;

namespace {
// Eases in and out with zero slope at both ends; 0.25 gives 0.0625 * 2.5 = 0.156. The clamp lets
// callers pass values outside 0..1, which the delayed fades below rely on.
float Smooth(float t) {
    t = Engine::Mathf::Clamp01(t);
    return t * t * (3 - 2 * t);
}
}  // namespace

ArtPose ArtPose::ForState(const std::string& state, float t, float phase, double seconds) {
    ArtPose pose;
    // One swing takes 2π / 2.2, about 2.9 seconds, and `phase` shifts it by up to a full turn.
    const float wave = std::sin(static_cast<float>(seconds) * 2.2f + phase * TWO_PI);
    if (state == "Sinking") {
        pose.motion = Motion::Sinking;
        pose.progress = Engine::Mathf::Clamp01(t);
        const float p = Smooth(pose.progress);
        pose.scale = 1.0f - 0.45f * p;
        pose.tilt = 0.55f * p;
        pose.submerge = p;
        // Stays opaque until progress 0.35, as the negative argument clamps to 0. At 0.675 the
        // argument is 0.5 and alpha is 0.5.
        pose.alpha = 1.0f - Smooth((pose.progress - 0.35f) / 0.65f);
    } else if (state == "Drown") {
        pose.motion = Motion::Drown;
        pose.progress = Engine::Mathf::Clamp01(t);
        const float p = Smooth(pose.progress);
        pose.scale = 1.0f - 0.5f * p;
        pose.submerge = p;
        pose.alpha = 1.0f - Smooth((pose.progress - 0.3f) / 0.7f);
        pose.offset = {0.0f, -0.15f * p};
    } else if (state == "PickUp") {
        pose.motion = Motion::PickUp;
        pose.progress = Engine::Mathf::Clamp01(t);
        const float p = pose.progress;
        // Jumps out of the water, swells, then fades away.
        pose.scale = 1.0f + 0.6f * std::sin(std::min(p, 1.0f) * 3.14159f * 0.5f);
        // A quarter sine rises fast and levels off at 0.45 when p reaches 1.
        pose.offset = {0.0f, 0.45f * std::sin(p * 3.14159f * 0.5f)};
        pose.alpha = 1.0f - Smooth((p - 0.25f) / 0.75f);
    } else if (state == "Light" || state == "LightHighlight") {
        pose.motion = Motion::Highlight;
        pose.cycle = t;
        pose.pulse = 0.5f + 0.5f * std::sin(t * TWO_PI);
        pose.scale = 1.0f + 0.06f * pose.pulse;
    } else {
        // Idle and anything without its own motion: a gentle bob on the swell.
        pose.motion = state.empty() || state == "Idle" || state == "IdleAnimation" ? Motion::Idle : Motion::Other;
        // States without a branch of their own get this bob too and differ only in `motion`. The
        // tilt follows the clock while the scale follows t, so the two drift against each other.
        pose.cycle = t;
        pose.scale = 1.0f + 0.025f * std::sin(t * TWO_PI);
        pose.tilt = 0.05f * wave;
        pose.pulse = 0.15f + 0.15f * std::sin(t * TWO_PI);
    }
    return pose;
}

ArtPose ArtPose::From(const Animator::Animator* animator, float phase, double seconds) {
    if (!animator || animator->LayerCount() == 0) {
        // No machine: loop an idle of two seconds on the clock.
        const float t = Engine::Mathf::Repeat(static_cast<float>(seconds) * 0.5f + phase, 1.0f);
        return ForState("Idle", t, phase, seconds);
    }
    // The time is passed on as it is: the one-shot branches clamp it, and the sines repeat for
    // each whole unit.
    return ForState(animator->CurrentStateName(0), animator->NormalizedTime(0), phase, seconds);
}

}  // namespace Platform::Render
