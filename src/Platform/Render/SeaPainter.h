// The sea under everything: a sunlit gradient, slow caustic bands, ripples that come and go,
// glints, and a darker rim that frames the play area. Ripples live in world units so they
// stay put under the camera; the whole picture moves with unscaled time, so the water keeps
// moving while the game is paused.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "Platform/Engine/Math.h"

namespace Platform::Render {

class Palette;
class ShapeBatch;

class SeaPainter {
public:
    // Pictures made for `renderer` (not owned) are kept until the size or palette changes.
    explicit SeaPainter(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~SeaPainter();
    SeaPainter(const SeaPainter&) = delete;
    SeaPainter& operator=(const SeaPainter&) = delete;

    struct View {
        float width = 0, height = 0;  // target pixels
        float pixelsPerUnit = 50;     // on screen
        Engine::Vector2 centre;       // world (x, z) at the middle of the view
    };

    void DrawWater(ShapeBatch& batch, const Palette& palette, const View& view, double seconds);

    // The colour of the still water (before ripples) at a point of the view, 0..1 across.
    static Engine::Color StillWater(const Palette& palette, float u, float v, float width, float height);

private:
    SDL_Texture* Background(const Palette& palette, int width, int height);

    SDL_Renderer* renderer_;
    SDL_Texture* background_ = nullptr;
    int backgroundW_ = 0, backgroundH_ = 0;
    std::uint64_t backgroundPalette_ = 0;  // the palette's generation
};

}  // namespace Platform::Render
