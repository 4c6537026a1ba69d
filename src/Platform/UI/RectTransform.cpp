/*
 * Resolves an element's rect by recursing up through the ancestors that have a RectTransform. Two
 * results travel together: the unscaled layout rect, and the mapping that gathers the Transform
 * scales. Layout code reads the first alone, ReferenceRect applies the mapping to it, and
 * ScreenRect converts that to viewport pixels. Nothing is cached, so a changed anchor or scale
 * shows in the next query, at the cost of a new walk each time.
 */
#include "Platform/UI/RectTransform.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/UI/Canvas.h"

namespace Platform::UI {

using Engine::Vector2;

Rect RectTransform::Mapping::Apply(const Rect& r) const {
    // A negative scale swaps the two corners, and MinMax puts them back in order.
    const Vector2 a = Apply(r.Min());
    const Vector2 b = Apply(r.Max());
    return Rect::MinMax(a.x, a.y, b.x, b.y);
}

RectTransform::Mapping RectTransform::Mapping::ScaledAbout(Vector2 p, Vector2 s) const {
    // inner: q -> p + (q - p) * s, then this mapping.
    Mapping m;
    m.scale = {scale.x * s.x, scale.y * s.y};
    // Expanding scale * (p + (q - p) * s) + offset leaves this constant part. From the identity, p
    // 100 and s 0.5 give offset 50, so 100 stays at 100 while 200 maps to 150.
    m.offset = {scale.x * p.x * (1 - s.x) + offset.x, scale.y * p.y * (1 - s.y) + offset.y};
    return m;
}

bool RectTransform::SpansCanvas() const {
    const Canvas* c = GetComponent<Canvas>();
    return c && c->IsRootCanvas();
}

Rect RectTransform::Resolve(const RectTransform& rt, const Rect& parent) {
    const Vector2 cornerMin{parent.x + rt.anchorMin.x * parent.width, parent.y + rt.anchorMin.y * parent.height};
    const Vector2 cornerMax{parent.x + rt.anchorMax.x * parent.width, parent.y + rt.anchorMax.y * parent.height};
    // With anchors 0 and 1 in a parent 1000 wide, a sizeDelta of -40 gives a width of 960.
    const Vector2 size = cornerMax - cornerMin + rt.sizeDelta;
    const Vector2 pivotPoint{cornerMin.x + (cornerMax.x - cornerMin.x) * rt.pivot.x + rt.anchoredPosition.x,
                             cornerMin.y + (cornerMax.y - cornerMin.y) * rt.pivot.y + rt.anchoredPosition.y};
    const Vector2 min{pivotPoint.x - size.x * rt.pivot.x, pivotPoint.y - size.y * rt.pivot.y};
    // A sizeDelta more negative than the anchor span makes the size negative; MinMax then yields a
    // positive size between the same two edges.
    return Rect::MinMax(min.x, min.y, min.x + size.x, min.y + size.y);
}

void RectTransform::ParentFrame(const Engine::GameObject& object, Rect& parentRect, Mapping& parentMapping) {
    // Ancestors without a RectTransform are passed over, and their local scale does not enter the
    // mapping.
    for (const Engine::Transform* t = object.GetTransform().Parent(); t; t = t->Parent()) {
        const Engine::GameObject& go = t->gameObject();
        if (const RectTransform* rt = go.GetComponent<RectTransform>()) {
            const Resolved r = rt->ResolveChain();
            parentRect = r.layout;
            parentMapping = r.toCanvas;
            return;
        }
        // A root canvas that has no RectTransform still ends the walk, so nothing above it can
        // affect the frame.
        if (const Canvas* c = go.GetComponent<Canvas>(); c && c->IsRootCanvas()) break;
    }
    parentRect = Canvas::CanvasRect();
    parentMapping = Mapping{};
}

RectTransform::Resolved RectTransform::ResolveChain() const {
    // This ends the recursion. A root canvas's own anchors, size and local scale are ignored here.
    if (SpansCanvas()) return {Canvas::CanvasRect(), Mapping{}};
    Rect parent;
    Mapping parentMapping;
    ParentFrame(gameObject(), parent, parentMapping);
    const Rect layout = Resolve(*this, parent);
    // The pivot point stays in unscaled layout space, which is the inner space ScaledAbout
    // expects.
    const Vector2 pivotPoint{layout.x + layout.width * pivot.x, layout.y + layout.height * pivot.y};
    const Engine::Vector3 s = transform().LocalScale();
    return {layout, parentMapping.ScaledAbout(pivotPoint, {s.x, s.y})};
}

Rect RectTransform::LayoutRect() const { return ResolveChain().layout; }

RectTransform::Mapping RectTransform::ToCanvas() const { return ResolveChain().toCanvas; }

Rect RectTransform::ReferenceRect() const {
    const Resolved r = ResolveChain();
    return r.toCanvas.Apply(r.layout);
}

Rect RectTransform::ScreenRect() const { return Canvas::ReferenceToScreen(ReferenceRect()); }

Rect RectTransform::LocalRect() const {
    const Rect r = LayoutRect();
    // The pivot becomes the origin: a width of 200 with pivot 0.5 runs from -100 to 100.
    return {-r.width * pivot.x, -r.height * pivot.y, r.width, r.height};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Rect parent;
    Mapping unused;
    ParentFrame(gameObject(), parent, unused);
    if (axis == 0) {
        // In a parent 1000 wide with anchors 0.25 and 0.75, the span is 500, so a size of 600
        // stores 100.
        sizeDelta.x = size - parent.width * (anchorMax.x - anchorMin.x);
    } else {
        sizeDelta.y = size - parent.height * (anchorMax.y - anchorMin.y);
    }
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* root = nullptr;
    for (const Engine::Transform* t = &transform(); t; t = t->Parent()) {
        // Later hits overwrite earlier ones, so the topmost canvas wins over nested ones.
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
    }
    return root;
}

}  // namespace Platform::UI
