/*
 * Builds UI objects from a name, a parent and an anchored rectangle. Rect places all of them, and
 * MakeButton is assembled from Panel and Label. Panels and labels ignore the pointer, so in a
 * button the background image is the one part that takes it.
 */
#include "App/UiBuilder.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/GraphicRaycaster.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"
#include "Platform/UI/TextAnchor.h"

namespace App::UiBuilder {

using namespace Platform::UI;

// Reuses a RectTransform already on the object, so a second call moves it. With Anchor::Fill a
// size of {0, 0} means the parent's whole area, as in Page.
RectTransform* Rect(GameObject* go, Anchor anchor, Vector2 position, Vector2 size) {
    RectTransform* r = go->GetComponent<RectTransform>();
    if (!r) r = go->AddComponent<RectTransform>();
    r->anchorMin = anchor.min;
    r->anchorMax = anchor.max;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return r;
}

GameObject* Page(const std::string& name, GameObject* parent, int sortingOrder) {
    GameObject* go = GameObject::Create(name, parent);
    Canvas* canvas = go->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    go->AddComponent<GraphicRaycaster>();
    go->AddComponent<CanvasGroup>();
    Rect(go, Anchor::Fill(), {0, 0}, {0, 0});
    return go;
}

GameObject* Panel(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, Vector2 size, Color color,
                  const std::string& sprite) {
    GameObject* go = GameObject::Create(name, parent);
    Rect(go, anchor, position, size);
    Image* image = go->AddComponent<Image>();
    image->color = color;
    image->sprite = sprite;
    // Keeps a decorative panel from taking taps meant for what lies beneath it.
    image->raycastTarget = false;
    return go;
}

Text* Label(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, Vector2 size, const std::string& text,
            float fontSize, Color color) {
    GameObject* go = GameObject::Create(name, parent);
    Rect(go, anchor, position, size);
    Text* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->bold = true;
    t->alignment = TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return t;
}

Button* MakeButton(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, Vector2 size, Color color,
                   const std::string& caption, std::function<void()> onClick) {
    GameObject* go = Panel(name, parent, anchor, position, size, color, "Button");
    Image* image = go->GetComponent<Image>();
    // Panel has just switched this off, and the caption takes no pointer either, so without this
    // line nothing here could be hit.
    image->raycastTarget = true;
    Button* b = go->AddComponent<Button>();
    b->targetGraphic = image;
    // An empty function is not added, so a caller may pass none and add to onClick later.
    if (onClick) b->onClick.Add(std::move(onClick));
    // The font follows size.y, not the laid-out rect: a height of 100 gives 42, and a button
    // stretched by its anchors with height 0 would get 0.
    if (!caption.empty()) Label(name + "Caption", go, Anchor::Fill(), {0, 0}, {0, 0}, caption, size.y * 0.42f, Color::White());
    return b;
}

}  // namespace App::UiBuilder
