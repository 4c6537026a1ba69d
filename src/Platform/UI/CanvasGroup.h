// Opacity and input switches for a whole subtree (a page's content, a pair of faded buttons).
// Only an enabled group counts. Nested groups multiply their alpha and combine their switches
// (all must allow), up to a group that ignores its parents.
//
// As players expect from a transparent overlay: alpha does not change input. A group at alpha
// 0 that still blocks raycasts takes taps; switch blocksRaycasts off to let them through.
#pragma once

#include <string>

#include "Platform/Engine/Component.h"

namespace Platform::Engine {
class GameObject;
}

namespace Platform::UI {

class CanvasGroup : public Engine::Component {
public:
    float alpha = 1.0f;           // 0..1, read clamped
    bool interactable = true;     // buttons below can click
    bool blocksRaycasts = true;   // elements below can take the pointer
    bool ignoreParentGroups = false;

    float ClampedAlpha() const;

    // The combined effect of every enabled group on `object` and above it.
    static float EffectiveAlpha(const Engine::GameObject& object);
    static bool AllowsInteraction(const Engine::GameObject& object);
    static bool AllowsRaycasts(const Engine::GameObject& object);

    std::string TypeName() const override { return "Platform::UI::CanvasGroup"; }
};

}  // namespace Platform::UI
