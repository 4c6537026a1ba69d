/*
 * Copies the preferred size of the enabled layout group on the same object into its RectTransform,
 * one axis at a time.
 */
#include "Platform/UI/ContentSizeFitter.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/UI/LayoutGroup.h"
#include "Platform/UI/RectTransform.h"

namespace Platform::UI {

void ContentSizeFitter::Fit() {
    RectTransform* rt = GetComponent<RectTransform>();
    const LayoutGroup* group = GetComponent<LayoutGroup>();
    if (!rt || !group || !group->Enabled()) return;
    // Read once before either axis changes, so both use the same measurement. Axis 0 is width, 1
    // is height.
    const Engine::Vector2 preferred = group->PreferredSize();
    if (horizontalFit == FitMode::PreferredSize) rt->SetSizeWithCurrentAnchors(0, preferred.x);
    if (verticalFit == FitMode::PreferredSize) rt->SetSizeWithCurrentAnchors(1, preferred.y);
}

}  // namespace Platform::UI
