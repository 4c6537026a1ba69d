// Draws the world without a display: SDL's software renderer on an RGBA surface, with exactly
// the drawing code of the window. For headless screenshots, tests and benchmarks.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Platform/Engine/Math.h"

namespace Platform::Engine {
class World;
}

namespace Platform::Render {

class RenderSystem;

class OffscreenRenderer {
public:
    // A `width` x `height` picture (pixels). Ok() tells whether the surface could be made.
    OffscreenRenderer(int width, int height);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    bool Ok() const { return renderer_ != nullptr; }
    const std::string& Error() const { return error_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Draws the world as it is now (the picture starts from transparent black).
    void Render(Engine::World& world);
    // The last picture as a PNG; false (and logged) when it cannot be written.
    bool SavePng(const std::filesystem::path& file) const;
    // The colour of one pixel of the last picture (0..1 per channel); clear outside the picture.
    Engine::Color PixelAt(int x, int y) const;
    SDL_Surface* Surface() const { return surface_; }
    // The drawing system of the last Render (for its frame statistics); null before the first.
    const RenderSystem* System() const { return system_.get(); }
    SDL_Renderer* Renderer() const { return renderer_; }
    // Off sends every shape through SDL's software renderer instead of filling it directly
    // (the old path, kept for comparisons).
    void SetDirectRaster(bool on) { directRaster_ = on; }
    // Off draws one-colour convex shapes through their triangles too (ShapeBatch::SetConvexFills).
    void SetConvexFills(bool on) { convexFills_ = on; }

    // One picture of `world` written to `file`.
    static bool Screenshot(Engine::World& world, int width, int height, const std::filesystem::path& file);

private:
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<RenderSystem> system_;
    Engine::World* systemWorld_ = nullptr;
    bool directRaster_ = true;
    bool convexFills_ = true;
    std::string error_;
};

}  // namespace Platform::Render
