// The walk over every UI element that is drawn this frame, in draw order (back to front):
// root canvases by sortingOrder (creation order among equals), then each canvas's tree depth
// first, a parent before its children, earlier siblings before later ones. The renderer draws
// the elements that carry a graphic in this order; pointer routing and UIQuery read it in
// reverse, so what is drawn on top takes the pointer.
//
// Skipped with their subtree: inactive objects, disabled canvases (also nested ones). Objects
// under a canvas without a RectTransform pass their parent's rect on to their children.
#pragma once

#include <vector>

#include "Platform/UI/UIElement.h"

namespace Platform::Engine {
class World;
}

namespace Platform::UI {

class UITree {
public:
    static std::vector<UIElement> Collect(Engine::World& world);
};

}  // namespace Platform::UI
