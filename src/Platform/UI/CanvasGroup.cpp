/*
 * Answers what the groups above an object add up to, for opacity and for the two input switches.
 * All three queries share one upward walk and differ only in the callback, which folds in a group
 * and says whether to go on. With no enabled group the answers are 1 and true.
 */
#include "Platform/UI/CanvasGroup.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"

namespace Platform::UI {

namespace {
// Calls fn for each enabled group from `object` upwards, stopping after one that ignores its
// parents or when fn returns false.
template <class Fn>
void ForEachGroupUpwards(const Engine::GameObject& object, Fn fn) {
    for (const Engine::Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        for (const CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
            // A disabled group is passed over entirely, so its ignoreParentGroups does not end the
            // walk either.
            if (!g->Enabled()) continue;
            // The callback runs first, so a group that ignores its parents still counts itself.
            if (!fn(*g) || g->ignoreParentGroups) return;
        }
    }
}
}  // namespace

float CanvasGroup::ClampedAlpha() const { return Engine::Mathf::Clamp01(alpha); }

float CanvasGroup::EffectiveAlpha(const Engine::GameObject& object) {
    float a = 1.0f;
    ForEachGroupUpwards(object, [&](const CanvasGroup& g) {
        // Two nested groups at 0.5 give 0.25.
        a *= g.ClampedAlpha();
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsInteraction(const Engine::GameObject& object) {
    bool allowed = true;
    ForEachGroupUpwards(object, [&](const CanvasGroup& g) {
        // Plain assignment is enough: the walk stops at the first false, so reaching another group
        // means all earlier ones allowed it.
        allowed = g.interactable;
        return allowed;
    });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const Engine::GameObject& object) {
    bool allowed = true;
    ForEachGroupUpwards(object, [&](const CanvasGroup& g) {
        allowed = g.blocksRaycasts;
        return allowed;
    });
    return allowed;
}

}  // namespace Platform::UI
