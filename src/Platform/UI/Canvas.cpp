/*
 * Keeps one viewport size for the whole process and works out scale, canvas size and coordinate
 * conversions from it on every call. Nothing derived is cached, so a new size takes effect with
 * the next query. Root lookup is separate and climbs the transform parents of one canvas, and a
 * forced update is handed to LayoutRebuilder.
 */
#include "Platform/UI/Canvas.h"

#include <algorithm>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/UI/LayoutRebuilder.h"

namespace Platform::UI {

namespace {
// Until the app says otherwise the viewport is the reference itself (scale 1).
Engine::Vector2& Viewport() {
    static Engine::Vector2 size{Canvas::REFERENCE_WIDTH, Canvas::REFERENCE_HEIGHT};
    return size;
}
}  // namespace

bool Canvas::IsRootCanvas() const {
    const Engine::Transform* parent = transform().Parent();
    // The search starts at the parent object, so this canvas cannot count as its own ancestor.
    return parent == nullptr || parent->gameObject().GetComponentInParent<Canvas>() == nullptr;
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    for (Engine::Transform* t = transform().Parent(); t; t = t->Parent()) {
        // Overwritten at each canvas met on the way up, so the outermost one wins. A disabled
        // canvas counts too.
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
    }
    return root;
}

void Canvas::SetViewportSize(float widthPixels, float heightPixels) {
    // Written as a negated test so that NaN, which fails every comparison, is refused as well.
    // Zero must stay out because the conversions divide by Scale().
    if (!(widthPixels > 0) || !(heightPixels > 0)) {
        Engine::Log::Warning("[UI] Ignoring viewport size " + std::to_string(widthPixels) + "x" +
                             std::to_string(heightPixels) + "; keeping the previous one");
        return;
    }
    Viewport() = {widthPixels, heightPixels};
}

Engine::Vector2 Canvas::ViewportSize() { return Viewport(); }

float Canvas::Scale() {
    const Engine::Vector2 v = Viewport();
    // The tighter axis decides. A 540x1200 viewport gives min(0.5, 0.625) = 0.5, so CanvasSize()
    // is 1080x2400 and the spare room appears as extra height.
    return std::min(v.x / REFERENCE_WIDTH, v.y / REFERENCE_HEIGHT);
}

Engine::Vector2 Canvas::CanvasSize() { return Viewport() / Scale(); }

Rect Canvas::CanvasRect() {
    const Engine::Vector2 s = CanvasSize();
    return {0, 0, s.x, s.y};
}

Engine::Vector2 Canvas::ReferenceToScreen(Engine::Vector2 reference) {
    const float s = Scale();
    // Scaling comes before the flip, since the viewport height is already in screen pixels. At
    // 540x1200 the reference point (100, 200) lands on (50, 1200 - 100) = (50, 1100).
    return {reference.x * s, Viewport().y - reference.y * s};
}

Engine::Vector2 Canvas::ScreenToReference(Engine::Vector2 screen) {
    const float s = Scale();
    return {screen.x / s, (Viewport().y - screen.y) / s};
}

Rect Canvas::ReferenceToScreen(const Rect& reference) {
    const Engine::Vector2 a = ReferenceToScreen(reference.Min());
    const Engine::Vector2 b = ReferenceToScreen(reference.Max());
    return Rect::MinMax(a.x, a.y, b.x, b.y);
}

Rect Canvas::ScreenToReference(const Rect& screen) {
    const Engine::Vector2 a = ScreenToReference(screen.Min());
    const Engine::Vector2 b = ScreenToReference(screen.Max());
    return Rect::MinMax(a.x, a.y, b.x, b.y);
}

Rect Canvas::ViewportRect() {
    const Engine::Vector2 v = Viewport();
    return {0, 0, v.x, v.y};
}

void Canvas::ForceUpdateCanvases(Engine::World& world) { LayoutRebuilder::RebuildAll(world); }

void Canvas::ForceUpdateCanvases() { ForceUpdateCanvases(Engine::World::Current()); }

}  // namespace Platform::UI
