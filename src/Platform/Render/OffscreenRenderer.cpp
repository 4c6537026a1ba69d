/*
 * Renders a world into a surface in memory and reads the result back from there. The constructor
 * makes the surface and a software renderer on top of it; Render builds a RenderSystem when needed
 * and draws one frame, after which SavePng and PixelAt read the surface directly. If setup fails
 * the renderer stays null, and Render then does nothing.
 */
#include "Platform/Render/OffscreenRenderer.h"

#include <SDL_image.h>

#include <cstring>
#include <system_error>

#include "Platform/Engine/Log.h"
#include "Platform/Render/RenderSystem.h"

namespace Platform::Render {

OffscreenRenderer::OffscreenRenderer(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        error_ = "an offscreen picture must be between 1x1 and 16384x16384 pixels (asked " + std::to_string(width) + "x" +
                 std::to_string(height) + ")";
        Engine::Log::Error("Cannot render offscreen: " + error_);
        return;
    }
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    // The renderer draws into `surface_` itself, so the surface has to outlive it; the destructor
    // frees them in that order.
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        error_ = SDL_GetError();
        Engine::Log::Error("Cannot render offscreen: " + error_);
    }
}

OffscreenRenderer::~OffscreenRenderer() {
    system_.reset();  // its textures belong to the renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenRenderer::Render(Engine::World& world) {
    if (!renderer_) return;
    // A RenderSystem is tied to the world it was built with, so it is kept between frames of one
    // world and rebuilt for another.
    if (!system_ || systemWorld_ != &world) {
        system_ = std::make_unique<RenderSystem>(world, renderer_);
        system_->SetSoftwareSurface(surface_);
        systemWorld_ = &world;
    }
    // Passed on before each frame, so a switch changed between two renders also reaches a system
    // that already exists.
    system_->SetDirectRaster(directRaster_);
    system_->Batch().SetConvexFills(convexFills_);
    // No clear: the sea paints every pixel of the frame first, opaque (clearing 2 MB through
    // the renderer cost a fifth of a busy frame).
    SDL_RenderSetViewport(renderer_, nullptr);
    system_->SetViewport(SDL_Rect{0, 0, width_, height_});
    system_->DrawFrame();
    // Makes SDL carry out the drawing commands it still has queued, so the surface holds the whole
    // frame before it is read.
    SDL_RenderPresent(renderer_);
}

bool OffscreenRenderer::SavePng(const std::filesystem::path& file) const {
    if (!surface_) return false;
    std::error_code ec;
    // The error code is not looked at: if the directory could not be made, the save below fails
    // and is logged.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (IMG_SavePNG(surface_, file.string().c_str()) != 0) {
        Engine::Log::Error("Cannot write the screenshot " + file.string() + ": " + IMG_GetError());
        return false;
    }
    return true;
}

Engine::Color OffscreenRenderer::PixelAt(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return Engine::Color::Clear();
    // Rows are `pitch` bytes apart, which may be more than four times the width. With a pitch of
    // 400, pixel (3, 2) starts at byte 2 * 400 + 3 * 4 = 812.
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    Uint32 pixel;
    std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof pixel);
    Uint8 r, g, b, a;
    SDL_GetRGBA(pixel, surface_->format, &r, &g, &b, &a);
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

bool OffscreenRenderer::Screenshot(Engine::World& world, int width, int height, const std::filesystem::path& file) {
    OffscreenRenderer offscreen(width, height);
    if (!offscreen.Ok()) return false;
    offscreen.Render(world);
    if (!offscreen.SavePng(file)) return false;
    Engine::Log::Info("Screenshot written to " + file.string());
    return true;
}

}  // namespace Platform::Render
