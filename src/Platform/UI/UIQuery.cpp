/*
 * Answers look-ups by collecting a new element list from UITree on each call and testing alpha and
 * visible rect. FindVisible matches by name and both ScreenCenter overloads end in it, while
 * IsVisible matches by object identity.
 */
#include "Platform/UI/UIQuery.h"

#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/World.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/UITree.h"

namespace Platform::UI {

namespace {
bool Visible(const UIElement& e) { return e.alpha > 0.0f && !e.VisibleScreenRect().Empty(); }

UIQuery::Found MakeFound(const UIElement& e) {
    UIQuery::Found f;
    f.object = e.object;
    f.visibleScreenRect = e.VisibleScreenRect();
    f.screenCenter = f.visibleScreenRect.Center();
    // The tree's flag covers only canvases and groups; the element also needs an enabled graphic
    // that is a raycast target.
    f.raycastable = e.raycastable && e.graphic && e.graphic->raycastTarget;
    f.interactable = e.interactable;
    return f;
}
}  // namespace

std::optional<UIQuery::Found> UIQuery::FindVisible(Engine::World& world, std::string_view objectName) {
    const std::vector<UIElement> elements = UITree::Collect(world);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (it->object->Name() == objectName && Visible(*it)) return MakeFound(*it);
    }
    return std::nullopt;
}

std::optional<Engine::Vector2> UIQuery::ScreenCenter(Engine::World& world, std::string_view objectName) {
    if (auto f = FindVisible(world, objectName)) return f->screenCenter;
    return std::nullopt;
}

std::optional<Engine::Vector2> UIQuery::ScreenCenter(std::string_view objectName) {
    return ScreenCenter(Engine::World::Current(), objectName);
}

bool UIQuery::IsVisible(Engine::World& world, const Engine::GameObject& object) {
    for (const UIElement& e : UITree::Collect(world)) {
        // An object the walk skipped, such as an inactive one or one without a RectTransform,
        // never matches and yields false.
        if (e.object == &object) return Visible(e);
    }
    return false;
}

}  // namespace Platform::UI
