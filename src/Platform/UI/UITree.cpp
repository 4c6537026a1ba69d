/*
 * Flattens the canvas trees into one list. Collect sorts the root canvases and starts Visit on
 * each with a new Context; Visit adds the object's own effect to that context, appends an element
 * and recurses. The context is passed by value, so changes reach the subtree but not siblings. All
 * roots append to the same vector, whose size before the append becomes the draw index.
 */
#include "Platform/UI/UITree.h"

#include <algorithm>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/World.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/GraphicRaycaster.h"
#include "Platform/UI/RectMask.h"
#include "Platform/UI/RectTransform.h"

namespace Platform::UI {

namespace {

// Layout rects stay unscaled in parentLayout, while parentMapping gathers the Transform scales.
// They are combined only when the screen rect is made.
struct Context {
    Canvas* canvas = nullptr;
    Rect parentLayout;
    RectTransform::Mapping parentMapping;
    float alpha = 1.0f;
    bool raycastable = true;
    bool interactable = true;
    bool blocksRaycasts = true;
    std::optional<Rect> clip;
};

void Visit(Engine::GameObject& go, Context ctx, bool isRoot, std::vector<UIElement>& out) {
    if (!go.IsAlive() || !go.ActiveInHierarchy()) return;

    if (const Canvas* c = go.GetComponent<Canvas>(); c && !c->Enabled()) return;
    const GraphicRaycaster* raycaster = go.GetComponent<GraphicRaycaster>();
    // A root canvas needs an enabled raycaster to take input. A nested canvas can only switch
    // input off, and without a raycaster it keeps the state from above.
    if (isRoot) {
        ctx.raycastable = raycaster && raycaster->Enabled();
    } else if (raycaster && go.GetComponent<Canvas>()) {
        ctx.raycastable = ctx.raycastable && raycaster->Enabled();
    }

    for (const CanvasGroup* g : go.GetComponents<CanvasGroup>()) {
        if (!g->Enabled()) continue;
        // Ignoring the parents drops everything gathered so far; otherwise alphas multiply, so 0.5
        // under 0.5 gives 0.25.
        if (g->ignoreParentGroups) {
            ctx.alpha = g->ClampedAlpha();
            ctx.interactable = g->interactable;
            ctx.blocksRaycasts = g->blocksRaycasts;
        } else {
            ctx.alpha *= g->ClampedAlpha();
            ctx.interactable = ctx.interactable && g->interactable;
            ctx.blocksRaycasts = ctx.blocksRaycasts && g->blocksRaycasts;
        }
    }

    if (RectTransform* rt = go.GetComponent<RectTransform>()) {
        Rect layout;
        RectTransform::Mapping mapping;
        if (isRoot) {
            layout = Canvas::CanvasRect();
        } else {
            layout = RectTransform::Resolve(*rt, ctx.parentLayout);
            const Engine::Vector3 s = go.GetTransform().LocalScale();
            // Scaling about the pivot keeps that point fixed: x = 100, width = 200 and pivot 0.5
            // hold 200 in place.
            mapping = ctx.parentMapping.ScaledAbout(
                {layout.x + layout.width * rt->pivot.x, layout.y + layout.height * rt->pivot.y}, {s.x, s.y});
        }
        UIElement e;
        e.object = &go;
        e.rect = rt;
        for (Graphic* g : go.GetComponents<Graphic>()) {
            if (g->IsActiveAndEnabled()) {
                e.graphic = g;
                break;
            }
        }
        e.canvas = ctx.canvas;
        e.sortingOrder = ctx.canvas ? ctx.canvas->sortingOrder : 0;
        e.drawIndex = static_cast<int>(out.size());
        e.screenRect = Canvas::ReferenceToScreen(mapping.Apply(layout));
        // The clip is narrowed before it is stored, so a mask cuts its own object as well as its
        // children.
        if (const RectMask* m = go.GetComponent<RectMask>(); m && m->Enabled()) {
            ctx.clip = ctx.clip ? Rect::Intersect(*ctx.clip, e.screenRect) : e.screenRect;
        }
        e.clip = ctx.clip;
        e.alpha = ctx.alpha;
        e.raycastable = ctx.raycastable && ctx.blocksRaycasts;
        e.interactable = ctx.interactable;
        e.pixelScale = Canvas::Scale() * mapping.scale.y;
        e.rotationDegrees = go.GetTransform().EulerAngles().z;
        out.push_back(e);
        ctx.parentLayout = layout;
        ctx.parentMapping = mapping;
    }

    const auto children = go.GetTransform().Children();
    for (Engine::Transform* child : children) Visit(child->gameObject(), ctx, false, out);
}

}  // namespace

std::vector<UIElement> UITree::Collect(Engine::World& world) {
    std::vector<Canvas*> roots;
    for (Canvas* c : world.FindObjectsOfType<Canvas>(false)) {
        if (c->IsRootCanvas()) roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<UIElement> out;
    for (Canvas* root : roots) {
        Context ctx;
        ctx.canvas = root;
        ctx.parentLayout = Canvas::CanvasRect();
        Visit(root->gameObject(), ctx, true, out);
    }
    return out;
}

}  // namespace Platform::UI
