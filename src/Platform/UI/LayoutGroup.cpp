/*
 * Stacks a group's children along one axis by writing their anchors, size and position.
 * PreferredSize measures the children and ArrangeChildren uses that total to share out leftover
 * space, both through the same child filter so that the measured and the placed sets agree.
 * LateUpdate goes through LayoutRebuilder, which fits sizes in the subtree first and then calls
 * ArrangeChildren on the enabled groups.
 */
#include "Platform/UI/LayoutGroup.h"

#include <algorithm>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/UI/LayoutRebuilder.h"
#include "Platform/UI/RectTransform.h"

namespace Platform::UI {

using Engine::Vector2;

namespace {
// A child that is inactive or has no RectTransform is left out entirely, so it takes up neither
// room nor spacing.
std::vector<RectTransform*> LaidOutChildren(const Engine::GameObject& go) {
    std::vector<RectTransform*> out;
    for (Engine::Transform* t : go.GetTransform().Children()) {
        if (!t->IsAlive() || !t->gameObject().ActiveInHierarchy()) continue;
        if (RectTransform* rt = t->gameObject().GetComponent<RectTransform>()) out.push_back(rt);
    }
    return out;
}
}  // namespace

Vector2 LayoutGroup::PreferredSize() const {
    const int main = Axis();
    float along = 0, across = 0;
    const auto children = LaidOutChildren(gameObject());
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Vector2 s = children[i]->LayoutRect().Size();
        along += main == 0 ? s.x : s.y;
        across = std::max(across, main == 0 ? s.y : s.x);
        // Spacing is added from the second child on: three children of 100 with spacing 10 need
        // 320 before padding.
        if (i > 0) along += spacing;
    }
    const float padX = padding.left + padding.right, padY = padding.top + padding.bottom;
    return main == 0 ? Vector2{along + padX, across + padY} : Vector2{across + padX, along + padY};
}

void LayoutGroup::ArrangeChildren() {
    const RectTransform* self = GetComponent<RectTransform>();
    if (!self) return;
    const int main = Axis();
    const Vector2 size = self->LayoutRect().Size();
    const Vector2 area{size.x - padding.left - padding.right, size.y - padding.top - padding.bottom};
    const Vector2 align = AnchorFractions(childAlignment);  // x from the left, y from the top
    const auto children = LaidOutChildren(gameObject());

    const Vector2 preferred = PreferredSize();
    // The preferred size already contains the padding, so this is purely leftover space. With 400
    // available, 300 preferred and an alignment fraction of 0.5, the cursor starts at 50. It goes
    // negative when the children overflow, which then spreads the overflow by the same fraction.
    const float freeAlong = main == 0 ? size.x - preferred.x : size.y - preferred.y;
    // Distance of the next child from the padded top-left corner, along the stacking axis.
    float cursor = freeAlong * (main == 0 ? align.x : align.y);
    const bool stretch = main == 0 ? childForceExpandHeight : childForceExpandWidth;

    for (RectTransform* child : children) {
        Vector2 s = child->LayoutRect().Size();
        // Offsets of the child's top-left corner from the padded area's top-left, y down.
        float left, top;
        if (main == 1) {
            if (stretch) s.x = area.x;
            left = (area.x - s.x) * align.x;
            top = cursor;
            cursor += s.y + spacing;
        } else {
            if (stretch) s.y = area.y;
            left = cursor;
            top = (area.y - s.y) * align.y;
            cursor += s.x + spacing;
        }
        // Both anchors on one point make the anchor span zero, so sizeDelta becomes the full size.
        // The size had to be read before this, because a child with spread anchors loses its span
        // here.
        child->anchorMin = child->anchorMax = {0, 1};
        child->sizeDelta = s;
        // The anchored position places the pivot, not the corner. The pivot counts from the
        // bottom, hence 1 - pivot.y: a child 100 high at top 20 with pivot 0.5 and no padding gets
        // y -70.
        child->anchoredPosition = {padding.left + left + s.x * child->pivot.x,
                                   -(padding.top + top + s.y * (1 - child->pivot.y))};
    }
}

void LayoutGroup::LateUpdate() {
    if (RectTransform* self = GetComponent<RectTransform>()) LayoutRebuilder::ForceRebuildLayoutImmediate(*self);
}

}  // namespace Platform::UI
