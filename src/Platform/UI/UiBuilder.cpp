/*
 * Builds UI objects in code. Each creating helper makes a GameObject under the parent, places it
 * through Rect and adds components, and the larger helpers are made from the smaller: MakeButton
 * from Panel and Label, IconButton from MakeImage and Label. Icon and caption sizes are derived
 * from the button's size, so they grow with it.
 */
#include "Platform/UI/UiBuilder.h"

#include <algorithm>

#include "Platform/UI/Button.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/GraphicRaycaster.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"
#include "Platform/UI/TextAnchor.h"

namespace Platform::UI::UiBuilder {

// Reuses a RectTransform already on the object, so a second call moves it instead of adding
// another. The pivot is left alone, which is why Element sets it afterwards.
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
    // UITree leaves input off for a root canvas that has no enabled raycaster, so buttons on a
    // root page depend on this component.
    go->AddComponent<GraphicRaycaster>();
    go->AddComponent<CanvasGroup>();
    Rect(go, Anchor::Fill(), {0, 0}, {0, 0});
    return go;
}

GameObject* Overlay(const std::string& name, GameObject* parent, int sortingOrder) {
    GameObject* go = GameObject::Create(name, parent);
    // No GraphicRaycaster is added, so as a root canvas this one is walked with input off.
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    Rect(go, Anchor::Fill(), {0, 0}, {0, 0});
    return go;
}

GameObject* Element(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, Vector2 size, Vector2 pivot) {
    GameObject* go = GameObject::Create(name, parent);
    Rect(go, anchor, position, size)->pivot = pivot;
    return go;
}

Image* MakeImage(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, Vector2 size,
                 const std::string& sprite, Color color, bool raycast) {
    GameObject* go = GameObject::Create(name, parent);
    Rect(go, anchor, position, size);
    Image* image = go->AddComponent<Image>();
    image->sprite = sprite;
    image->color = color;
    image->raycastTarget = raycast;
    return image;
}

void FillFromTop(Image* image) {
    image->type = Image::Type::Filled;
    image->fillMethod = Image::FillMethod::Vertical;
    // Origin 1 is the top edge here. The filled share is not set, so the caller controls how far
    // the image unrolls.
    image->fillOrigin = 1;
}

Button* IconButton(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, Vector2 size,
                   const std::string& sprite, Color color, const std::string& icon, const std::string& caption,
                   std::function<void()> onClick) {
    // Only the face takes the pointer; the icon and caption added below are not raycast targets,
    // so a press on them reaches the button's own graphic.
    Image* face = MakeImage(name, parent, anchor, position, size, sprite, color, true);
    GameObject* go = &face->gameObject();
    Button* b = go->AddComponent<Button>();
    b->targetGraphic = face;
    // An empty std::function throws when called, so it is not registered.
    if (onClick) b->onClick.Add(std::move(onClick));
    // The icon is a square sized by the shorter side: a 200 x 100 button gives 60 without a
    // caption and 50 with one.
    const float side = std::min(size.x, size.y) * (caption.empty() ? 0.6f : 0.5f);
    if (caption.empty()) {
        MakeImage(name + "Icon", go, Anchor::Center(), {0, 6}, {side, side}, icon, Color::White());
    } else {
        // Offset from the button's centre. For 200 x 100 with a caption it is -100 + 25 + 22 =
        // -53, which leaves 22 between the button's left edge and the icon.
        const float iconX = -size.x * 0.5f + side * 0.5f + size.y * 0.22f;
        MakeImage(name + "Icon", go, Anchor::At(0.5f, 0.5f), {iconX, 6}, {side, side}, icon, Color::White());
        // The caption moves right by half the icon and loses width to make room: for 200 x 100 it
        // shifts by 25 and is 80 narrower than the button.
        Text* label = Label(name + "Caption", go, Anchor::Fill(), {side * 0.5f, 6}, {-side - size.y * 0.3f, 0}, caption,
                            size.y * 0.36f, Color::White());
        label->wrap = false;
    }
    return b;
}

GameObject* Panel(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, Vector2 size, Color color,
                  const std::string& sprite) {
    GameObject* go = GameObject::Create(name, parent);
    Rect(go, anchor, position, size);
    Image* image = go->AddComponent<Image>();
    image->color = color;
    image->sprite = sprite;
    // Panels let presses through to what lies behind; MakeButton turns this back on for its own
    // face.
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
    image->raycastTarget = true;
    Button* b = go->AddComponent<Button>();
    b->targetGraphic = image;
    if (onClick) b->onClick.Add(std::move(onClick));
    // Text height follows the button, so a height of 100 gives a font size of 42. An empty caption
    // creates no label object.
    if (!caption.empty()) Label(name + "Caption", go, Anchor::Fill(), {0, 0}, {0, 0}, caption, size.y * 0.42f, Color::White());
    return b;
}

}  // namespace Platform::UI::UiBuilder
