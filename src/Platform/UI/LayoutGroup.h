// Places the active children of an element one after another (a list of tiles, a row of
// buttons), in sibling order, with padding around and spacing between them. Children keep
// their own size along the stacking axis; across it they keep theirs too unless the group
// stretches them to its padded width (vertical) or height (horizontal). The group drives each
// child's anchors (top-left), anchoredPosition and sizeDelta.
//
// Groups rebuild in their LateUpdate every frame; LayoutRebuilder rebuilds on demand when a
// size is needed in the same frame (a list just filled, before a scroll view reads it).
#pragma once

#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/UI/TextAnchor.h"

namespace Platform::UI {

class RectTransform;

class LayoutGroup : public Engine::Component {
public:
    struct Padding {
        float left = 0, right = 0, top = 0, bottom = 0;  // reference pixels
    };

    Padding padding;
    float spacing = 0.0f;  // reference pixels between neighbours
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    // Stretch children across the stacking axis: width for a vertical group, height for a
    // horizontal one (the other flag is not used).
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    // 0 = stacks along x (horizontal), 1 = along y (vertical).
    virtual int Axis() const = 0;

    // Size that holds every laid-out child with padding and spacing (reference pixels).
    Engine::Vector2 PreferredSize() const;
    // Positions the children inside the element's current rect.
    void ArrangeChildren();

    void LateUpdate() override;

    std::string TypeName() const override { return "Platform::UI::LayoutGroup"; }
};

}  // namespace Platform::UI
