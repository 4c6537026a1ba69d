// Blending of the value kinds tweens move. Unclamped: overshooting easings (Back, Elastic,
// curves) must carry a value past its target. Colours stay within [0, 1] per channel, since
// an opacity or channel beyond that means nothing to the renderer.
#pragma once

#include <algorithm>

#include "Platform/Engine/Math.h"

namespace Platform::TemplateCore {

struct TweenLerp {
    // Written as a*(1-t) + b*t so t = 1 gives exactly b and t = 0 exactly a.
    static float Apply(float a, float b, float t) { return a * (1.0f - t) + b * t; }
    static Engine::Vector2 Apply(Engine::Vector2 a, Engine::Vector2 b, float t) {
        return {Apply(a.x, b.x, t), Apply(a.y, b.y, t)};
    }
    static Engine::Vector3 Apply(Engine::Vector3 a, Engine::Vector3 b, float t) {
        return {Apply(a.x, b.x, t), Apply(a.y, b.y, t), Apply(a.z, b.z, t)};
    }
    static Engine::Color Apply(Engine::Color a, Engine::Color b, float t) {
        auto channel = [t](float x, float y) { return std::clamp(Apply(x, y, t), 0.0f, 1.0f); };
        return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
    }
};

}  // namespace Platform::TemplateCore
