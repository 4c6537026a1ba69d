// How an animator's current state shows on procedural art: the render system reads the state
// name and normalised time of the nearest Animator above a renderer and turns them into motion
// (bobbing, sinking, drowning, popping, pulsing). Art without an animator rests in "Idle".
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Engine/Math.h"

namespace Platform::Animator {
class Animator;
}

namespace Platform::Render {

struct ArtPose {
    enum class Motion { Idle, Sinking, Drown, PickUp, Highlight, Other };

    Motion motion = Motion::Idle;
    float progress = 0;     // 0..1 through a one-shot state (sinking, drowning, popping)
    float cycle = 0;        // 0..1 through a looping state's cycle
    float scale = 1;        // of the art
    float alpha = 1;        // of the art
    float tilt = 0;         // radians added to the heading
    Engine::Vector2 offset; // world units on the sea plane (x right, y towards the viewer's top)
    float submerge = 0;     // 0 = afloat, 1 = under water (the art darkens and blurs into the sea)
    float pulse = 0;        // 0..1 glow of a highlighted marker

    // The pose of art with `animator` (may be null) at `seconds` of game time; `phase` (0..1)
    // keeps objects of one kind from bobbing in step.
    static ArtPose From(const Animator::Animator* animator, float phase, double seconds);
    // The pose for a state by name (the part above, without an animator).
    static ArtPose ForState(const std::string& state, float t, float phase, double seconds);
};

}  // namespace Platform::Render
