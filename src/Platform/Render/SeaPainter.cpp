/*
 * Paints the sea in layers: a still picture of the water's light, then drifting bands, ripples and
 * glints on top. The still picture is computed pixel by pixel and kept as a texture until the size
 * or palette changes. The moving layers store nothing; they are worked out from the time and from
 * hashed indexes, so the same time and view give the same water.
 */
#include "Platform/Render/SeaPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/Render/ArtColour.h"
#include "Platform/Render/KeptPixels.h"
#include "Platform/Render/Palette.h"
#include "Platform/Render/ShapeBatch.h"

namespace Platform::Render {

using namespace ArtColour;
using Engine::Color;
using Engine::Vector2;

SeaPainter::~SeaPainter() {
    KeptPixels::Destroy(background_);
}

namespace {
// The palette is looked up once for a whole picture instead of once for each pixel.
struct StillColours {
    Color deep, mid, shallow, vignette;
    explicit StillColours(const Palette& p)
        : deep(p.Get("sea.deep")), mid(p.Get("sea.mid")), shallow(p.Get("sea.shallow")), vignette(p.Get("sea.vignette")) {}
};

// Deeper at the top, sunlit shallows below the middle, a darker rim framing the play area.
Color Still(const StillColours& k, float u, float vv, float w, float h) {
    Color c = Mix(Mix(k.deep, k.mid, 0.55f), Mix(k.mid, k.shallow, 0.5f), vv);
    const float side = std::max(std::max(w, h), 1.0f);
    // Both distances are divided by the longer side, so the pool of light stays round on a tall or
    // wide view. It fades to nothing at 0.62 of that side.
    const float dx = (u - 0.5f) * w / side, dy = (vv - 0.56f) * h / side;
    const float light = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 0.62f);
    c = Mix(c, k.shallow, 0.45f * light * light);
    // The rim is a fifth of the shorter side: 108 pixels on 540 x 960. A pixel 54 from the edge
    // gets 0.5, and squaring leaves a quarter of the vignette's strength.
    const float edge = std::min(std::min(u, 1.0f - u) * w, std::min(vv, 1.0f - vv) * h) / std::max(std::min(w, h) * 0.2f, 1.0f);
    const float dark = 1.0f - std::clamp(edge, 0.0f, 1.0f);
    c = Mix(c, WithAlpha(k.vignette, 1.0f), k.vignette.a * dark * dark);
    return WithAlpha(c, 1.0f);
}
}  // namespace

Color SeaPainter::StillWater(const Palette& palette, float u, float vv, float w, float h) {
    return Still(StillColours(palette), u, vv, w, h);
}

SDL_Texture* SeaPainter::Background(const Palette& palette, int width, int height) {
    if (!renderer_ || width <= 0 || height <= 0) return nullptr;
    // The palette's generation is part of the key, so changed colours repaint the picture even at
    // the same size.
    if (background_ && backgroundW_ == width && backgroundH_ == height && backgroundPalette_ == palette.Generation()) return background_;
    KeptPixels::Destroy(background_);
    // Cleared at once, so that a failure below does not leave a pointer to the destroyed texture.
    // A null background is also tried again on the next call.
    background_ = nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const StillColours colours(palette);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by pitch, which may be more than width * 4.
        auto* row = reinterpret_cast<Uint8*>(static_cast<Uint8*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < width; ++x) {
            // The half pixel samples the centre of each pixel, so both edges are treated alike.
            const Color c = Still(colours, (static_cast<float>(x) + 0.5f) / w, (static_cast<float>(y) + 0.5f) / h, w, h);
            Uint8* px = row + static_cast<std::ptrdiff_t>(x) * 4;
            px[0] = static_cast<Uint8>(std::lround(c.r * 255.0f));
            px[1] = static_cast<Uint8>(std::lround(c.g * 255.0f));
            px[2] = static_cast<Uint8>(std::lround(c.b * 255.0f));
            px[3] = 255;
        }
    }
    // Pixels kept: a software target copies them straight into its frame.
    background_ = KeptPixels::Create(renderer_, surface);
    // The picture is opaque, so it replaces what lies below without blending.
    if (background_) SDL_SetTextureBlendMode(background_, SDL_BLENDMODE_NONE);
    backgroundW_ = width;
    backgroundH_ = height;
    backgroundPalette_ = palette.Generation();
    return background_;
}

void SeaPainter::DrawWater(ShapeBatch& b, const Palette& palette, const View& v, double secondsD) {
    const float t = static_cast<float>(secondsD);
    const float w = v.width, h = v.height;
    // The water's light is one picture, made once per size: the software renderer would pay a
    // full-screen pass of interpolated colour every frame otherwise.
    if (SDL_Texture* still = Background(palette, static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)))) {
        b.Blit(still, 0, 0, w, h);
    } else {
        const Vector2 quad[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        // Without a texture, only the four corner colours are computed and the quad blends between
        // them.
        const Color colours[4] = {StillWater(palette, 0, 0, w, h), StillWater(palette, 1, 0, w, h),
                                  StillWater(palette, 1, 1, w, h), StillWater(palette, 0, 1, w, h)};
        b.Quad(quad, colours);
    }

    // At least 1, which keeps the divisions and the counts below within bounds.
    const float ppu = std::max(v.pixelsPerUnit, 1.0f);
    auto toScreen = [&](Vector2 world) {
        return Vector2{w * 0.5f + (world.x - v.centre.x) * ppu, h * 0.5f - (world.y - v.centre.y) * ppu};
    };
    // Half the view in world units plus a margin of one, so bands start and end out of sight.
    const float halfW = w * 0.5f / ppu + 1.0f, halfH = h * 0.5f / ppu + 1.0f;

    // Caustic bands: long soft waves drifting slowly across the view.
    const Color light = palette.Get("sea.ripple");
    {
        // At 960 pixels high and 50 per unit, halfH is 10.6 and this gives 13 + 2 = 15 bands. The
        // extra ones cover the far edge while the drift shifts them all by up to one spacing of
        // 1.6.
        const int bands = static_cast<int>(halfH * 2.0f / 1.6f) + 2;
        for (int i = 0; i < bands; ++i) {
            const float z0 = v.centre.y - halfH + static_cast<float>(i) * 1.6f + std::fmod(t * 0.12f, 1.6f);
            std::vector<Vector2> pts;
            std::vector<float> widths;
            std::vector<Color> colours;
            constexpr int N = 20;
            for (int k = 0; k <= N; ++k) {
                const float x = v.centre.x - halfW + 2.0f * halfW * static_cast<float>(k) / N;
                const float z = z0 + 0.22f * std::sin(x * 0.9f + t * 0.7f + static_cast<float>(i) * 1.3f) +
                                0.1f * std::sin(x * 2.3f - t * 0.5f + static_cast<float>(i));
                pts.push_back(toScreen({x, z}));
                // Runs from 0 to 1 and drives width and brightness together, so a band is
                // brightest where it is widest: 0.05 to 0.16 units.
                const float swell = 0.5f + 0.5f * std::sin(x * 0.6f + t * 0.4f + static_cast<float>(i) * 2.1f);
                widths.push_back((0.05f + 0.11f * swell) * ppu);
                colours.push_back(Fade(light, 0.35f + 0.45f * swell));
            }
            b.Stroke(pts, widths, colours, false, false);
        }
    }

    // Ripples: short crescents that swell and fade, each at its own place and pace.
    {
        const int count = static_cast<int>(halfW * halfH * 0.4f) + 10;
        for (int i = 0; i < count; ++i) {
            const std::uint64_t id = static_cast<std::uint64_t>(i);
            const float life = 3.0f + 2.5f * Hash01(id * 7 + 1);
            // The whole part of the clock counts the lives of this ripple and the fraction is its
            // age, from 0 to just under 1. The hashed offset keeps ripples from starting together.
            const float clock = t / life + Hash01(id * 13 + 5);
            const float q = clock - std::floor(clock);
            const std::uint64_t generation = static_cast<std::uint64_t>(std::floor(clock));
            // The life number is part of the hash, so each life gets a new place. The jump is not
            // seen because alpha is 0 at that moment.
            const float x = v.centre.x - halfW + 2.0f * halfW * Hash01(id * 31 + generation * 977 + 3);
            const float z = v.centre.y - halfH + 2.0f * halfH * Hash01(id * 53 + generation * 1613 + 9);
            const float radius = (0.18f + 0.3f * Hash01(id * 71 + 2)) * (0.6f + 0.6f * q) * ppu;
            const float alpha = std::sin(q * 3.14159f);
            const Vector2 c = toScreen({x + 0.15f * q, z});
            b.Arc(c, radius, std::max(1.2f, 0.035f * ppu), 3.6f, 2.2f, Fade(Color::White(), 0.33f * alpha));
        }
    }

    // Glints of sun on the wave tops.
    {
        const Color sparkle = palette.Get("sea.sparkle");
        constexpr int GLINTS = 26;
        for (int i = 0; i < GLINTS; ++i) {
            const std::uint64_t id = static_cast<std::uint64_t>(i) + 1000;
            const float clock = t * (0.35f + 0.3f * Hash01(id)) + Hash01(id * 3);
            const float q = clock - std::floor(clock);
            const std::uint64_t generation = static_cast<std::uint64_t>(std::floor(clock));
            // Glints are placed in viewport pixels, not in the world, so they do not move with the
            // camera.
            const Vector2 c{w * Hash01(id * 17 + generation * 31), h * Hash01(id * 23 + generation * 47)};
            // The cube makes the flash short: full at mid-life, but only about 0.35 a quarter of
            // the way in.
            const float a = std::pow(std::sin(q * 3.14159f), 3.0f);
            if (a < 0.02f) continue;
            // A four-pointed twinkle: two thin diamonds across each other.
            const float r = (0.08f + 0.08f * Hash01(id * 5)) * ppu * (0.6f + 0.4f * a);
            const Vector2 across[4] = {c + Vector2{-r, 0}, c + Vector2{0, -r * 0.18f}, c + Vector2{r, 0}, c + Vector2{0, r * 0.18f}};
            const Vector2 down[4] = {c + Vector2{0, -r * 0.7f}, c + Vector2{r * 0.14f, 0}, c + Vector2{0, r * 0.7f}, c + Vector2{-r * 0.14f, 0}};
            b.Polygon(across, Fade(sparkle, 0.9f * a));
            b.Polygon(down, Fade(sparkle, 0.9f * a));
        }
    }
}

}  // namespace Platform::Render
