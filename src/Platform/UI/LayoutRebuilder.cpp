/*
 * Lays out a subtree in two complete passes, sizes first and placement second, because placing
 * children reads the sizes that the fitters set. An inactive object ends both passes for
 * everything below it.
 */
#include "Platform/UI/LayoutRebuilder.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/World.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/ContentSizeFitter.h"
#include "Platform/UI/LayoutGroup.h"
#include "Platform/UI/RectTransform.h"

namespace Platform::UI {

void LayoutRebuilder::FitSizes(Engine::GameObject& go) {
    if (!go.IsAlive() || !go.ActiveInHierarchy()) return;
    const auto children = go.GetTransform().Children();
    // Children go first, so that a fitter measures nested content whose own fitters have already
    // run.
    for (Engine::Transform* child : children) FitSizes(child->gameObject());
    for (ContentSizeFitter* f : go.GetComponents<ContentSizeFitter>()) {
        if (f->Enabled()) f->Fit();
    }
}

void LayoutRebuilder::Arrange(Engine::GameObject& go) {
    if (!go.IsAlive() || !go.ActiveInHierarchy()) return;
    // Groups run before the descent because a stretched child gets its new size here, and its own
    // group then reads that size.
    for (LayoutGroup* g : go.GetComponents<LayoutGroup>()) {
        if (g->Enabled()) g->ArrangeChildren();
    }
    const auto children = go.GetTransform().Children();
    for (Engine::Transform* child : children) Arrange(child->gameObject());
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
    FitSizes(rect.gameObject());
    Arrange(rect.gameObject());
}

void LayoutRebuilder::RebuildAll(Engine::World& world) {
    for (Canvas* c : world.FindObjectsOfType<Canvas>(false)) {
        // Nested canvases are reached by the descent from their root, so starting at them too
        // would repeat the work.
        if (!c->IsRootCanvas()) continue;
        FitSizes(c->gameObject());
        Arrange(c->gameObject());
    }
}

}  // namespace Platform::UI
