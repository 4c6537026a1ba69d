// Draws the world each frame with SDL's renderer, back to front:
//   1. the sea (moving ripples, glints)
//   2. obstacle route lines (dashed)
//   3. route trails (the main one solid, the copy see-through)
//   4. foam that lies on the water (wake particles)
//   5. flat sprites on the sea (start point, zones, life rings) by sorting order
//   6. solid models by art name (rocks, coins, swimmers, obstacle boats, the boat): first what
//      they put on the water (shadows, wakes, ripples), then the models, so no shadow covers a model
//   7. small canvases floating in the world (timer bars)
//   8. particles over everything (splashes, coin sparkles)
//   9. the interface canvases by sorting order, then the loading screen
// Everything is read from the world; nothing is changed. The same code draws into a window
// and into an offscreen surface (OffscreenRenderer).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "Platform/Application/Display.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/WorldSystem.h"
#include "Platform/Render/SeaPainter.h"
#include "Platform/Render/ShapeBatch.h"
#include "Platform/Render/UIPainter.h"

namespace Platform::Engine {
class World;
}
namespace Platform::Application {
class Window;
}

namespace Platform::Render {

class Camera;
class Palette;
class SoftwareRaster;

class RenderSystem final : public Engine::WorldSystem {
public:
    struct FrameStats {
        int routeDashes = 0;      // dashes of obstacle route lines
        int trails = 0;           // trails with at least two points
        int sprites = 0;
        int models = 0;
        int particles = 0;
        int worldImages = 0;
        int images = 0;           // interface images
        int texts = 0;
        int triangles = 0;
        int drawCalls = 0;
        int convexFills = 0;      // shapes filled per pixel rather than by triangles
    };

    // Draws `world` with `renderer` (neither is owned). Register it with world.AddSystem to
    // draw at every frame's render step, or call DrawFrame directly.
    RenderSystem(Engine::World& world, SDL_Renderer* renderer);
    // ... with the window's renderer, into its letterboxed viewport (SetViewport at each frame
    // follows a resize).
    RenderSystem(Engine::World& world, Application::Window& window);
    ~RenderSystem() override;

    // Where the game's picture goes in the renderer's output, in output pixels (the letterbox);
    // an empty rect means the whole output.
    void SetViewport(SDL_Rect viewport) { viewport_ = viewport; }
    void SetViewport(const Application::Display::Area& a) { viewport_ = {a.x, a.y, a.width, a.height}; }
    SDL_Rect Viewport() const { return viewport_; }

    // The surface a software renderer draws into, so that shapes are filled into it directly
    // (SoftwareRaster) rather than through the renderer's much slower geometry path. A window's
    // software renderer is found by itself; an offscreen one must say where its surface is.
    // Null (or a format the raster cannot take) leaves everything to the renderer.
    void SetSoftwareSurface(SDL_Surface* surface) { softwareSurface_ = surface; }
    // Off draws every shape through the renderer, as before the direct path (for comparisons).
    void SetDirectRaster(bool on) { directRaster_ = on; }
    // Whether the last frame's shapes were filled directly.
    bool DrewDirectly() const { return drewDirectly_; }
    // Threads that fill the picture (0 before the first direct frame).
    int RasterThreads() const;
    // The direct raster's runs so far (once before each texture a frame draws over shapes).
    std::uint64_t RasterRuns() const;
    std::uint64_t RasterParallelRuns() const;

    void OnRender() override { DrawFrame(); }
    // Draws the current state of the world into the viewport (no present).
    void DrawFrame();

    const FrameStats& LastFrame() const { return stats_; }
    ShapeBatch& Batch() { return batch_; }

    // What world point (x, z) lies at the viewport's centre, and pixels per world unit, for a
    // viewport of `width` x `height` pixels: the main camera's view scaled to the viewport, or
    // a default view when the world has no camera.
    struct View {
        const Camera* camera = nullptr;
        float width = 0, height = 0;
        float scaleX = 1, scaleY = 1;  // viewport pixels per camera screen pixel
        float pixelsPerUnit = 50;
        Engine::Vector2 centre;
        Engine::Vector2 ToScreen(Engine::Vector3 world) const;
    };
    static View MakeView(Engine::World& world, float width, float height);

private:
    void DrawRouteLines(const View& view);
    void DrawTrails(const View& view);
    void DrawParticles(const View& view, bool underlay);
    void DrawSprites(const View& view);
    void DrawModels(const View& view);
    void ReportUnknownArt(const std::string& art);

    Engine::World& world_;
    SDL_Renderer* renderer_;
    SDL_Rect viewport_{0, 0, 0, 0};
    SDL_Surface* SoftwareSurface() const;

    ShapeBatch batch_;
    ShapeBatch stages_[2];  // a software frame's earlier stages, drawn while the next is made
    SDL_Surface* softwareSurface_ = nullptr;
    bool directRaster_ = true;
    bool drewDirectly_ = false;
    bool windowSoftware_ = false;  // the renderer is a window's software renderer
    std::unique_ptr<SoftwareRaster> raster_;
    SeaPainter sea_;
    UIPainter ui_;
    FrameStats stats_;
    std::set<std::string> reportedArt_;
};

}  // namespace Platform::Render
