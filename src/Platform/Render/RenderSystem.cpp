// Sections: view | route lines | trails | particles | sprites | models | frame.
#include "Platform/Render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Platform/Application/WindowNative.h"
#include "Platform/Animator/Animator.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Engine/World.h"
#include "Platform/Render/ArtColour.h"
#include "Platform/Render/ArtPose.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Palette.h"
#include "Platform/Render/ParticleSystem.h"
#include "Platform/Render/RibbonGeometry.h"
#include "Platform/Render/SeaPainter.h"
#include "Platform/Render/SoftwareRaster.h"
#include "Platform/Render/SpriteRenderer.h"
#include "Platform/Render/TrailRenderer.h"
#include "Platform/Render/WorldArt.h"
#include "Platform/UI/Canvas.h"

namespace Platform::Render {

using namespace ArtColour;
using Engine::Color;
using Engine::Vector2;
using Engine::Vector3;

namespace {

// Route line dashes, world units.
constexpr float ROUTE_DASH = 0.32f;
// The dash and the gap are scaled by pixels per unit when a line is drawn: at 50 pixels per unit a
// dash is 16 pixels and a gap 12, so the pattern repeats every 28.
constexpr float ROUTE_GAP = 0.24f;
// The see-through copy of a route keeps this share of its colour's alpha.
constexpr float TRANSPARENT_TRAIL_ALPHA = 0.4f;

// Screen rotation (radians, clockwise) that turns art drawn bow-up to the object's heading.
float Heading(const Engine::Transform& t) {
    // World z points up the screen, so the angle is measured from +z towards +x: a forward of (0,
    // 0, 1) gives 0 and (1, 0, 0) gives a quarter turn clockwise.
    const Vector3 f = t.Forward();
    // An object facing straight up or down has no direction on the water; it is drawn unturned.
    if (std::fabs(f.x) < 1e-6f && std::fabs(f.z) < 1e-6f) return 0.0f;
    return std::atan2(f.x, f.z);
}

// A stable 0..1 number per object tree, so neighbours do not move in step.
float PhaseOf(const Engine::GameObject& go) {
    // The id is taken from the root, so the parts of one object share a phase and move together.
    const Engine::Transform* t = &go.GetTransform();
    while (t->Parent()) t = t->Parent();
    return Hash01(t->gameObject().InstanceId());
}

// Whether the object (its tree) is under way: its wake emitter is running.
bool IsUnderWay(const Engine::GameObject& go) {
    // The search starts at the root because the emitter may sit on another branch than the mesh
    // that asks.
    const Engine::Transform* t = &go.GetTransform();
    while (t->Parent()) t = t->Parent();
    for (const ParticleSystem* p : t->gameObject().GetComponentsInChildren<ParticleSystem>()) {
        if (p->art == "Wake" && p->IsPlaying()) return true;
    }
    return false;
}

// The first enabled camera tagged MainCamera wins at once. Failing that, the first enabled camera
// found is used, and with none enabled the result is null, which MakeView accepts.
const Camera* MainCameraOf(Engine::World& world) {
    const Camera* first = nullptr;
    for (const Camera* c : world.FindObjectsOfType<Camera>()) {
        if (!c->Enabled()) continue;
        if (c->gameObject().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

}  // namespace

// --- View ----------------------------------------------------------------------------------------------

RenderSystem::View RenderSystem::MakeView(Engine::World& world, float width, float height) {
    View v;
    v.width = width;
    v.height = height;
    v.camera = MainCameraOf(world);
    if (v.camera) {
        // The camera measures in its own screen pixels, so its results are rescaled to the
        // viewport: a 540 x 960 viewport over a 1080 x 1920 camera screen gives 0.5 on both axes.
        // Lengths such as line widths use the vertical scale.
        const Vector2 screen = v.camera->ScreenSize();
        v.scaleX = width / screen.x;
        v.scaleY = height / screen.y;
        v.pixelsPerUnit = v.camera->PixelsPerUnit() * v.scaleY;
        const Vector3 eye = v.camera->transform().Position();
        // The view's centre is a ground point: its y holds world z.
        v.centre = {eye.x, eye.z};
    } else {
        // No camera yet (start-up): the sea seen as the game's camera would see it.
        v.pixelsPerUnit = height / 19.2f;
    }
    return v;
}

// Gives viewport pixels with y growing downwards. Without a camera, height is ignored and z is
// subtracted: with a 540 x 960 viewport, 50 pixels per unit and centre (0, 0), the point x = 1, z
// = 2 lands on (320, 380).
Vector2 RenderSystem::View::ToScreen(Vector3 world) const {
    if (camera) {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x * scaleX, s.y * scaleY};
    }
    return {width * 0.5f + (world.x - centre.x) * pixelsPerUnit, height * 0.5f - (world.z - centre.y) * pixelsPerUnit};
}

RenderSystem::RenderSystem(Engine::World& world, SDL_Renderer* renderer)
    : world_(world), renderer_(renderer), sea_(renderer), ui_(renderer) {
    // Only a software renderer that belongs to a window sets the flag. One that draws into a plain
    // surface has no window, so its surface has to come through SetSoftwareSurface. A null
    // renderer is accepted, and DrawFrame then does nothing.
    SDL_RendererInfo info{};
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && info.name && std::string(info.name) == "software") {
        windowSoftware_ = SDL_RenderGetWindow(renderer_) != nullptr;
    }
}

RenderSystem::RenderSystem(Engine::World& world, Application::Window& window)
    : RenderSystem(world, Application::WindowNative::Renderer(window)) {
    // The viewport is read once here; a later resize reaches the drawing only through SetViewport.
    const Application::Display::Area v = window.Viewport();
    viewport_ = {v.x, v.y, v.width, v.height};
}

// The raster is made by the first direct frame, so these three answer 0 until then.
int RenderSystem::RasterThreads() const { return raster_ ? raster_->Threads() : 0; }
std::uint64_t RenderSystem::RasterRuns() const { return raster_ ? raster_->RunCounts().runs : 0; }
std::uint64_t RenderSystem::RasterParallelRuns() const { return raster_ ? raster_->RunCounts().parallelRuns : 0; }

SDL_Surface* RenderSystem::SoftwareSurface() const {
    // The order matters: switching the direct path off beats everything, and a surface set by the
    // caller beats the window's own. Null sends the frame through the renderer.
    if (!directRaster_) return nullptr;
    if (softwareSurface_) return softwareSurface_;
    // A window's surface is made anew when the window changes size; ask for it every frame.
    if (windowSoftware_) return SDL_GetWindowSurface(SDL_RenderGetWindow(renderer_));
    return nullptr;
}

// Defined here because the header only forward declares SoftwareRaster, and the unique_ptr needs
// the full type to delete it.
RenderSystem::~RenderSystem() = default;

void RenderSystem::ReportUnknownArt(const std::string& art) {
    // The insert succeeds only the first time a name is seen, so a missing art logs one warning
    // rather than one for every frame.
    if (reportedArt_.insert(art).second) {
        Engine::Log::Warning("No art named \"" + art + "\" in the render library; drawing a placeholder");
    }
}

// --- Route lines -----------------------------------------------------------------------------------------

void RenderSystem::DrawRouteLines(const View& view) {
    std::vector<LineRenderer*> lines = world_.FindObjectsOfType<LineRenderer>();
    // A stable sort keeps lines of equal order in the sequence the world returned them, so their
    // overlap does not depend on the sort.
    std::stable_sort(lines.begin(), lines.end(), [](const LineRenderer* a, const LineRenderer* b) { return a->sortingOrder < b->sortingOrder; });
    const float ppu = view.pixelsPerUnit;
    for (const LineRenderer* line : lines) {
        if (!line->IsVisible() || line->PositionCount() < 2) continue;
        std::vector<Vector2> pts;
        pts.reserve(line->Positions().size());
        for (const Vector3& p : line->Positions()) pts.push_back(view.ToScreen(p));
        // Thin routes keep at least one pixel when the view is zoomed far out.
        const float width = std::max(line->width * ppu, 1.0f);
        const Color colour = line->color;
        std::vector<std::vector<Vector2>> pieces;
        if (line->dashed) {
            // The points are already in pixels, so the lengths must be too. The phase is fixed at
            // 0, so these dashes stand still, and Dashes closes a loop by itself.
            pieces = RibbonGeometry::Dashes(pts, ROUTE_DASH * ppu, ROUTE_GAP * ppu, 0.0f, line->loop);
        } else {
            // A solid loop has to be closed by hand. Two points are left alone, as the way back
            // would only retrace the same segment.
            if (line->loop && pts.size() > 2) pts.push_back(pts.front());
            pieces.push_back(pts);
        }
        const Vector2 drop{0.04f * ppu, 0.06f * ppu};
        for (const auto& piece : pieces) {
            std::vector<Vector2> shadow;
            shadow.reserve(piece.size());
            for (Vector2 p : piece) shadow.push_back(p + drop);
            const std::vector<float> widths(piece.size(), width);
            // The shadow goes down just before its own piece, and its alpha follows the line's, so
            // a faded route does not leave a strong shadow behind.
            batch_.Stroke(shadow, widths, std::vector<Color>(piece.size(), Color{0.02f, 0.12f, 0.28f, 0.18f * colour.a}), true);
            batch_.Stroke(piece, widths, std::vector<Color>(piece.size(), colour), true);
        }
        if (line->dashed) stats_.routeDashes += static_cast<int>(pieces.size());
    }
}

// --- Trails ----------------------------------------------------------------------------------------------------

void RenderSystem::DrawTrails(const View& view) {
    std::vector<TrailRenderer*> trails = world_.FindObjectsOfType<TrailRenderer>();
    // The see-through copy goes under the route being drawn.
    std::stable_sort(trails.begin(), trails.end(), [](const TrailRenderer* a, const TrailRenderer* b) {
        const bool at = a->material == "transparent", bt = b->material == "transparent";
        // Material is compared before sorting order, so a see-through trail stays below the others
        // even when its order is higher.
        if (at != bt) return at;
        return a->sortingOrder < b->sortingOrder;
    });
    const float ppu = view.pixelsPerUnit;
    for (const TrailRenderer* trail : trails) {
        if (!trail->IsVisible() || trail->PositionCount() < 2) continue;
        std::vector<Vector2> pts;
        pts.reserve(trail->Positions().size());
        for (const Vector3& p : trail->Positions()) pts.push_back(view.ToScreen(p));
        const bool seeThrough = trail->material == "transparent";
        Color start = trail->startColor, end = trail->endColor;
        // Both ends are dimmed by the same share, which keeps the fade along the trail in
        // proportion.
        if (seeThrough) {
            start.a *= TRANSPARENT_TRAIL_ALPHA;
            end.a *= TRANSPARENT_TRAIL_ALPHA;
        }
        // Widths are converted to pixels to match the projected points. The result has one entry
        // for each point, which the arrays below split up for Stroke and which later loops index
        // together.
        const auto ribbon = RibbonGeometry::Trail(pts, trail->startWidth * ppu, trail->endWidth * ppu, start, end);
        std::vector<Vector2> positions;
        std::vector<float> widths;
        std::vector<Color> colours;
        for (const auto& p : ribbon) {
            positions.push_back(p.position);
            widths.push_back(p.width);
            colours.push_back(p.colour);
        }
        if (!seeThrough) {
            // A soft shadow and a glow around the route lift it off the water.
            std::vector<Vector2> shadow;
            shadow.reserve(positions.size());
            for (Vector2 p : positions) shadow.push_back(p + Vector2{0.05f * ppu, 0.08f * ppu});
            std::vector<float> wide;
            std::vector<Color> shade, glow;
            for (std::size_t i = 0; i < widths.size(); ++i) {
                // The shadow is 1.15 times and the glow 1.7 times the route's width. Both must be
                // stroked before the route itself so that only their edges show around it.
                wide.push_back(widths[i] * 1.15f);
                shade.push_back(Color{0.02f, 0.12f, 0.28f, 0.22f * colours[i].a});
                glow.push_back(Fade(Lighten(colours[i], 0.5f), 0.3f));
            }
            batch_.Stroke(shadow, wide, shade, true);
            std::vector<float> glowWidths;
            glowWidths.reserve(widths.size());
            for (float w : widths) glowWidths.push_back(w * 1.7f);
            batch_.Stroke(positions, glowWidths, glow, true);
        }
        batch_.Stroke(positions, widths, colours, true);
        if (!seeThrough) {
            // Dots march along the route towards its newest end.
            const float spacing = 0.7f * ppu;
            // The dots advance 1.2 world units a second and wrap at one spacing, where each dot
            // stands in the place of the next. At 50 pixels per unit the spacing is 35 pixels, and
            // after one second the phase is 60 mod 35 = 25.
            const float phase = std::fmod(static_cast<float>(world_.UnscaledTime()) * 1.2f * ppu, spacing);
            float next = phase, along = 0;
            const Color dot = Fade(Palette::Current().Get("sea.deep"), 0.35f);
            for (std::size_t i = 1; i < positions.size(); ++i) {
                const Vector2 a = positions[i - 1], b = positions[i];
                const float len = (b - a).Length();
                // Both distances run on from segment to segment, so spacing holds around corners.
                // With a phase of 25 and a first segment of 100 pixels, dots fall at 25, 60 and
                // 95, and the next one, at 130, waits for the second segment. The length test
                // keeps repeated points from dividing by zero.
                while (len > 0 && next <= along + len) {
                    const Vector2 p = a + (b - a) * ((next - along) / len);
                    // The dot's size follows the width at the segment's newer end, and does not
                    // drop below a radius of one pixel.
                    batch_.Circle(p, std::max(widths[i] * 0.16f, 1.0f), dot);
                    next += spacing;
                }
                along += len;
            }
        }
        ++stats_.trails;
    }
}

// --- Particles ---------------------------------------------------------------------------------------------------

void RenderSystem::DrawParticles(const View& view, bool underlay) {
    std::vector<ParticleSystem*> systems = world_.FindObjectsOfType<ParticleSystem>();
    std::stable_sort(systems.begin(), systems.end(), [](const ParticleSystem* a, const ParticleSystem* b) { return a->sortingOrder < b->sortingOrder; });
    const Palette& palette = Palette::Current();
    const float ppu = view.pixelsPerUnit;
    for (const ParticleSystem* system : systems) {
        // DrawFrame calls this twice, with true before the sprites and models and with false after
        // them. A visible system passes this test in exactly one of the two calls.
        if (!system->IsVisible() || WorldArt::IsUnderlayParticle(system->art) != underlay) continue;
        for (const ParticleSystem::Particle& p : system->Particles()) {
            // Height lifts a particle towards the top of the screen (droplets thrown up).
            const Vector2 at = view.ToScreen({p.position.x, 0.0f, p.position.z}) + Vector2{0.0f, -p.position.y * ppu * 0.5f};
            // The art draws in world units around its own origin; the transform scales that to
            // pixels and then moves it into place. Each push needs its pop before the next
            // particle.
            batch_.PushTransform(Affine2::Translate(at) * Affine2::Scale(ppu));
            WorldArt::DrawParticle(system->art, batch_, palette, p, system->color);
            batch_.PopTransform();
            ++stats_.particles;
        }
    }
}

// --- Sprites -------------------------------------------------------------------------------------------------------

void RenderSystem::DrawSprites(const View& view) {
    std::vector<SpriteRenderer*> sprites = world_.FindObjectsOfType<SpriteRenderer>();
    std::stable_sort(sprites.begin(), sprites.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) { return a->sortingOrder < b->sortingOrder; });
    const Palette& palette = Palette::Current();
    const double seconds = world_.TimeSeconds();
    for (const SpriteRenderer* sprite : sprites) {
        if (!sprite->IsVisible()) continue;
        const Engine::Transform& t = sprite->transform();
        const Vector3 scale = t.LossyScale();
        // The animator may sit on a parent, so one animator can drive several sprites under it.
        const auto* animator = sprite->gameObject().GetComponentInParent<Animator::Animator>();
        WorldArt::Context ctx{batch_, palette};
        ctx.tint = sprite->color;
        // A sprite lies flat on the sea, so its height is stretched by the z scale. The absolute
        // values keep a mirrored object from giving a negative box.
        ctx.box = {sprite->size.x * std::fabs(scale.x), sprite->size.y * std::fabs(scale.z)};
        ctx.phase = PhaseOf(sprite->gameObject());
        ctx.pose = ArtPose::From(animator, ctx.phase, seconds);
        ctx.seconds = seconds;
        // Flat art turns with its object but does not rock; only markers pulse.
        const float scaleBy = sprite->art == "StartPoint" || sprite->art == "Ring" ? ctx.pose.scale : 1.0f;
        const Vector2 at = view.ToScreen(t.Position());
        // Read from right to left: scale to pixels, turn to the heading, then move to the screen
        // position. The position is already in pixels and must not be scaled again.
        batch_.PushTransform(Affine2::Translate(at) * Affine2::Rotate(Heading(t)) * Affine2::Scale(view.pixelsPerUnit * scaleBy));
        // Unknown art is reported but still counted, and the transform is popped in either case.
        if (!WorldArt::Draw(sprite->art, ctx)) ReportUnknownArt(sprite->art);
        batch_.PopTransform();
        ++stats_.sprites;
    }
}

// --- Models ----------------------------------------------------------------------------------------------------------

void RenderSystem::DrawModels(const View& view) {
    std::vector<MeshRenderer*> meshes;
    for (MeshRenderer* m : world_.FindObjectsOfType<MeshRenderer>()) {
        if (m->IsVisible()) meshes.push_back(m);
    }
    // The depth of the art decides first and the sorting order only settles ties, so a high
    // sorting order cannot lift a mesh above art of a greater depth.
    std::stable_sort(meshes.begin(), meshes.end(), [](const MeshRenderer* a, const MeshRenderer* b) {
        const int da = WorldArt::Depth(a->art), db = WorldArt::Depth(b->art);
        if (da != db) return da < db;
        return a->sortingOrder < b->sortingOrder;
    });
    const Palette& palette = Palette::Current();
    const double seconds = world_.TimeSeconds();
    const float ppu = view.pixelsPerUnit;
    struct Placed {
        const MeshRenderer* mesh;
        WorldArt::Context ctx;
        Affine2 base;   // position and heading
        Affine2 posed;  // with the animator's motion
    };
    // Everything is worked out once for each mesh and kept, so that the two passes below use the
    // same pose and the same order.
    std::vector<Placed> placed;
    placed.reserve(meshes.size());
    for (const MeshRenderer* mesh : meshes) {
        const Engine::Transform& t = mesh->transform();
        const Vector3 scale = t.LossyScale();
        const auto* animator = mesh->gameObject().GetComponentInParent<Animator::Animator>();
        WorldArt::Context ctx{batch_, palette};
        ctx.tint = mesh->color;
        // Models take their length from size.z, where sprites use size.y.
        ctx.box = {mesh->size.x * std::fabs(scale.x), mesh->size.z * std::fabs(scale.z)};
        ctx.phase = PhaseOf(mesh->gameObject());
        // A model without an animator gets the default pose and so does not rock on its own phase.
        ctx.pose = animator ? ArtPose::From(animator, ctx.phase, seconds) : ArtPose{};
        ctx.seconds = seconds;
        ctx.moving = IsUnderWay(mesh->gameObject());
        const Vector2 at = view.ToScreen(t.Position());
        const float heading = Heading(t);
        // Shadows and wakes use this transform, which leaves out lift and tilt, so they stay on
        // the water while the model bobs above them.
        const Affine2 base = Affine2::Translate(at) * Affine2::Rotate(heading) * Affine2::Scale(ppu);
        // The offset is in world units with y up the screen, hence the minus: an offset of 0.2 at
        // 50 pixels per unit moves the model 10 pixels up. It is added after the turn, so it does
        // not rotate with the heading.
        const Vector2 lift{ctx.pose.offset.x * ppu, -ctx.pose.offset.y * ppu};
        const Affine2 posed = Affine2::Translate(at + lift) * Affine2::Rotate(heading + ctx.pose.tilt) *
                              Affine2::Scale(ppu * ctx.pose.scale);
        placed.push_back({mesh, ctx, base, posed});
    }
    // This pass must finish for all models before the next begins. In a single loop, the shadow of
    // a later model would be painted over an earlier one.
    for (const Placed& p : placed) {
        batch_.PushTransform(p.base);
        WorldArt::DrawUnderlay(p.mesh->art, p.ctx);
        batch_.PopTransform();
    }
    for (const Placed& p : placed) {
        batch_.PushTransform(p.posed);
        // The pose's alpha is pushed only around the model itself. The pops run in the reverse
        // order of the pushes.
        batch_.PushAlpha(p.ctx.pose.alpha);
        if (!WorldArt::Draw(p.mesh->art, p.ctx)) ReportUnknownArt(p.mesh->art);
        batch_.PopAlpha();
        batch_.PopTransform();
        ++stats_.models;
    }
}

// --- Frame -------------------------------------------------------------------------------------------------------------

void RenderSystem::DrawFrame() {
    // Without a renderer the counts of the last frame are left as they were.
    if (!renderer_) return;
    stats_ = {};
    batch_.ResetStats();
    SDL_Rect viewport = viewport_;
    // An empty viewport means the whole output, and its size is asked for each frame so that it
    // follows a resize.
    if (viewport.w <= 0 || viewport.h <= 0) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        viewport = {0, 0, w, h};
    }
    SDL_RenderSetViewport(renderer_, &viewport);
    const float width = static_cast<float>(viewport.w), height = static_cast<float>(viewport.h);
    const View view = MakeView(world_, width, height);
    const Palette& palette = Palette::Current();
    SDL_Surface* surface = SoftwareSurface();
    // Decided anew each frame, because the surface may have changed or the direct path may have
    // been switched. The raster itself is made once and then kept.
    drewDirectly_ = SoftwareRaster::Supports(surface);
    if (drewDirectly_ && !raster_) raster_ = std::make_unique<SoftwareRaster>(0);

    // A software frame goes to the raster in stages: while its threads draw one stage, the
    // next is put together. (A renderer takes the whole frame at the end.)
    ShapeBatch::Stats drawn;
    const auto add = [&drawn](const ShapeBatch::Stats& s) {
        drawn.triangles += s.triangles;
        drawn.drawCalls += s.drawCalls;
        drawn.convexFills += s.convexFills;
    };
    int stage = 0;
    // Does nothing when a renderer draws the frame, so the shapes simply go on collecting in one
    // batch. In a direct frame it may be called at most twice, since stages_ has two entries.
    const auto handOver = [&] {
        if (!drewDirectly_) return;
        ShapeBatch& done = stages_[stage++];
        // The swap moves the finished shapes into storage that outlives the call, because the
        // raster's threads may still be reading them. The frame goes on in the batch that was
        // cleared at the end of an earlier frame.
        std::swap(done, batch_);
        // The setting belongs to the batch, so it has to be carried over to the one swapped in.
        // Its old counts are dropped so that they are not added twice.
        batch_.SetConvexFills(done.ConvexFills());
        batch_.ResetStats();
        const ShapeBatch::SoftwareTarget target{raster_.get(), surface, viewport, true};
        done.Flush(renderer_, &target);
        add(done.GetStats());
    };

    SeaPainter::View sea{width, height, view.pixelsPerUnit, view.centre};
    sea_.DrawWater(batch_, palette, sea, world_.UnscaledTime());
    DrawRouteLines(view);
    DrawTrails(view);
    // First stage: sea, routes and trails. They can be filled while the objects above them are
    // still being gathered.
    handOver();
    DrawParticles(view, true);
    DrawSprites(view);
    DrawModels(view);
    ui_.DrawWorldCanvases(
        world_, batch_, palette, [&view](Vector3 p) { return view.ToScreen(p); }, view.pixelsPerUnit, world_.TimeSeconds());
    // Noted between the world canvases and the interface, and stored with the other counts at the
    // end of the frame.
    const int worldImages = ui_.LastCounts().worldImages;
    DrawParticles(view, false);
    handOver();

    // The interface lays out in viewport pixels; a target of another size scales it.
    const Vector2 uiViewport = UI::Canvas::ViewportSize();
    // Only the height sets the scale: an interface 1920 pixels high drawn into 960 gets 0.5. A
    // height of zero falls back to 1.
    const float uiScale = uiViewport.y > 0 ? height / uiViewport.y : 1.0f;
    ui_.DrawScreenCanvases(world_, batch_, palette, uiScale, world_.UnscaledTime());
    ui_.DrawLoadingScreen(world_, batch_, palette, width, height, world_.UnscaledTime());

    if (drewDirectly_) {
        const ShapeBatch::SoftwareTarget target{raster_.get(), surface, viewport};
        // The last batch is flushed after both stages, which keeps the back-to-front order. The
        // wait must come before the clearing, or threads could read shapes that are gone.
        batch_.Flush(renderer_, &target);
        raster_->Wait();  // the stages' shapes are all in the picture: their batches can go
        for (ShapeBatch& s : stages_) s.Clear();
    } else {
        batch_.Flush(renderer_);
    }
    // Added to what the stages counted, so the totals cover the whole frame on either path. In a
    // renderer frame this is the only contribution.
    add(batch_.GetStats());
    ui_.EndFrame();
    stats_.worldImages = worldImages;
    stats_.images = ui_.LastCounts().images;
    stats_.texts = ui_.LastCounts().texts;
    stats_.triangles = drawn.triangles;
    stats_.drawCalls = drawn.drawCalls;
    stats_.convexFills = drawn.convexFills;
}

}  // namespace Platform::Render
