// The direct software fill must draw what SDL's software renderer draws (it replaces it for
// shapes), cover every pixel of a shared edge exactly once (the edge ramps rely on it), keep to
// its clip, and give the same picture however many bands it is split into.
#include "Platform/Render/SoftwareRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Platform/Render/KeptPixels.h"
#include "Platform/Render/ShapeBatch.h"

namespace Platform::Render {
namespace {

using Engine::Color;
using Engine::Vector2;

struct Picture {
    Picture(int w, int h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        SDL_RenderFlush(renderer);
    }
    ~Picture() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    const Uint8* Pixel(int x, int y) const { return static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4; }
    // Draws with the batch, through SDL's geometry (raster null) or filled directly.
    void Draw(const std::function<void(ShapeBatch&)>& draw, SoftwareRaster* raster, SDL_Rect viewport = {0, 0, 0, 0},
              bool convexFills = true) {
        ShapeBatch batch;
        batch.SetConvexFills(convexFills);
        draw(batch);
        if (viewport.w > 0) SDL_RenderSetViewport(renderer, &viewport);
        if (raster) {
            const ShapeBatch::SoftwareTarget target{raster, surface, viewport.w > 0 ? viewport : SDL_Rect{0, 0, surface->w, surface->h}};
            batch.Flush(renderer, &target);
        } else {
            batch.Flush(renderer);
        }
        SDL_RenderPresent(renderer);
    }
    SDL_Surface* surface;
    SDL_Renderer* renderer;
};

TEST(SoftwareRasterTest, ShapesCoverTheirAreaBlendOverWhatIsThereAndFollowTheirGradients) {
    SoftwareRaster raster(1);
    Picture p(160, 160);
    p.Draw(
        [](ShapeBatch& b) {
            b.RoundedRectGradient(10.25f, 20.5f, 140, 100, 12, {1, 1, 1, 1}, {0, 0, 1, 1});  // opaque, white to blue
            b.Circle({80, 70}, 30.3f, {1, 0, 0, 0.5f});                                      // half red over it
            b.Circle({80, 140}, 12.7f, {0, 1, 0, 1});                                        // alone on the clear
        },
        &raster);
    // Inside the half-red circle: red over the gradient, source over, to a rounding.
    const Uint8* centre = p.Pixel(80, 70);
    const double share = (70.5 - 20.5) / 100.0;  // down the gradient at the pixel's centre
    EXPECT_NEAR(centre[0], 0.5 * 255 + 0.5 * 255 * (1 - share), 2.0);
    EXPECT_NEAR(centre[1], 0.5 * 255 * (1 - share), 2.0);
    EXPECT_NEAR(centre[2], 0.5 * 255, 2.0);
    EXPECT_EQ(centre[3], 255);
    // The gradient rect's edges fade over a pixel: x = 10 is three quarters covered (10.25 .. 11).
    EXPECT_NEAR(p.Pixel(10, 60)[3], 0.75 * 255, 3);
    EXPECT_EQ(p.Pixel(12, 60)[3], 255);
    EXPECT_EQ(p.Pixel(8, 60)[3], 0);
    // The green disc alone: its alpha adds up to its area, and the clear around it stays clear.
    double covered = 0;
    for (int y = 120; y < 160; ++y) {
        for (int x = 60; x < 100; ++x) covered += p.Pixel(x, y)[3] / 255.0;
    }
    EXPECT_NEAR(covered, 3.14159265 * 12.7 * 12.7, 0.01 * 3.14159265 * 12.7 * 12.7);
    EXPECT_EQ(p.Pixel(80, 155)[3], 0);
    EXPECT_EQ(p.Pixel(80, 140)[1], 255);
}

TEST(SoftwareRasterTest, TrianglesThatShareAnEdgeCoverEachPixelOnce) {
    // A grid of triangles over a rect, corners on pixel centres, pixel edges and anywhere in
    // between: half-transparent white over black shows a gap as 0 and an overlap as 191.
    SoftwareRaster raster(1);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-0.5f, 0.5f);
    for (const float offset : {0.0f, 0.5f, 0.25f, 0.37f}) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        constexpr int N = 6;
        std::vector<SDL_Vertex> v;
        for (int j = 0; j <= N; ++j) {
            for (int i = 0; i <= N; ++i) {
                const bool rim = i == 0 || j == 0 || i == N || j == N;
                const float x = 8 + offset + i * 8.0f + (rim || offset == 0 ? 0 : jitter(rng) * 4);
                const float y = 8 + offset + j * 8.0f + (rim || offset == 0 ? 0 : jitter(rng) * 4);
                v.push_back({{x, y}, {255, 255, 255, 128}, {0, 0}});
            }
        }
        std::vector<int> idx;
        for (int j = 0; j < N; ++j) {
            for (int i = 0; i < N; ++i) {
                const int a = j * (N + 1) + i, b = a + 1, c = a + N + 1, d = c + 1;
                idx.insert(idx.end(), {a, b, d, a, d, c});
            }
        }
        raster.Triangles(s, v.data(), idx.data(), idx.size(), true, {0, 0, 64, 64});
        int wrong = 0;
        for (int y = 9; y < 55; ++y) {
            for (int x = 9; x < 55; ++x) {
                const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
                if (p[3] != 128) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "offset " << offset;
        SDL_FreeSurface(s);
    }
}

TEST(SoftwareRasterTest, KeepsToTheClipAndTheViewport) {
    SoftwareRaster raster(1);
    Picture p(100, 100);
    // The viewport starts at (20, 30); the clip is the viewport's own (0, 0, 30, 20).
    p.Draw(
        [](ShapeBatch& b) {
            b.SetClip(ShapeBatch::ClipRect{0, 0, 30, 20});
            b.RoundedRect(-50, -50, 300, 300, 0, {1, 1, 1, 1});
        },
        &raster, SDL_Rect{20, 30, 60, 60});
    int inside = 0, outside = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool in = x >= 20 && x < 50 && y >= 30 && y < 50;
            (in ? inside : outside) += p.Pixel(x, y)[3] == 255 ? 1 : 0;
        }
    }
    EXPECT_EQ(inside, 30 * 20);
    EXPECT_EQ(outside, 0);
}

TEST(SoftwareRasterTest, BandsOfWorkersGiveTheSamePictureAndKeepTexturesInTheirPlaceInTheOrder) {
    // A texture the renderer copies between two layers of shapes: the shapes queued before it
    // must be under it, those after it over it, however the rows are split.
    SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(red, nullptr, SDL_MapRGBA(red->format, 255, 0, 0, 255));
    auto draw = [red](SDL_Renderer* renderer) {
        return [red, renderer](ShapeBatch& b) {
            for (int i = 0; i < 60; ++i) {
                b.Circle({30.0f + (i * 37) % 300, 20.0f + (i * 53) % 460}, 20.0f + i % 17, {i / 60.0f, 0.5f, 1 - i / 60.0f, 0.6f});
            }
            b.RoundedRectGradient(10, 10, 320, 460, 30, {1, 1, 1, 0.3f}, {0, 0, 0, 0.5f});
            b.CircleGradient({170, 240}, 90, {1, 1, 0, 0.8f}, {0, 1, 1, 0.4f});  // triangles, whatever the fills
            SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, red);
            b.Blit(texture, 150, 300, 40, 40);
            b.RoundedRect(170, 320, 100, 100, 0, {0, 0, 1, 1});  // over the texture's lower right quarter
            b.Capsule({20, 30}, {320, 450}, 6, {0, 1, 0, 0.7f});
        };
    };
    SoftwareRaster one(1), four(4), eight(8);
    ASSERT_EQ(four.Threads(), 4);
    Picture a(340, 480), b(340, 480), c(340, 480);
    a.Draw(draw(a.renderer), &one);
    b.Draw(draw(b.renderer), &four);
    c.Draw(draw(c.renderer), &eight);
    EXPECT_GT(four.RunCounts().parallelRuns, 0u);
    const std::size_t bytes = static_cast<std::size_t>(a.surface->pitch) * 480;
    EXPECT_EQ(0, std::memcmp(a.surface->pixels, b.surface->pixels, bytes));
    EXPECT_EQ(0, std::memcmp(a.surface->pixels, c.surface->pixels, bytes));
    for (const Picture* p : {&a, &b}) {
        const Uint8* texture = p->Pixel(160, 310);  // red over the shapes before it
        EXPECT_EQ(texture[0], 255);
        EXPECT_EQ(texture[1], 0);
        const Uint8* over = p->Pixel(180, 330);  // the blue square after it
        EXPECT_EQ(over[0], 0);
        EXPECT_EQ(over[2], 255);
    }
    SDL_FreeSurface(red);
}

// Pictures whose pixels are kept (text, the sea's light) are copied by the raster in its bands
// rather than by the renderer: the copy must land where the renderer puts it (a fractional
// position cut to whole pixels), tinted and faded as the renderer tints, inside the clip.
TEST(SoftwareRasterTest, KeptPicturesAreCopiedWhereAndAsTheRendererCopiesThem) {
    auto label = [] {
        // Text-like: white with an alpha ramp, in the format the font library gives.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 37, 21, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < s->h; ++y) {
            for (int x = 0; x < s->w; ++x) {
                auto* px = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
                *px = SDL_MapRGBA(s->format, 255, 255 - x * 3, 255, static_cast<Uint8>((x * 7 + y * 11) % 256));
            }
        }
        return s;
    };
    struct Case {
        const char* what;
        float x, y;
        Color tint;
        bool opaque;
        std::optional<ShapeBatch::ClipRect> clip;
    };
    const Case cases[] = {
        {"plain", 10, 12, {1, 1, 1, 1}, false, std::nullopt},
        {"fractional position", 10.6f, 12.4f, {1, 1, 1, 1}, false, std::nullopt},
        {"tinted and faded", 3, 40, {0.2f, 0.6f, 1, 0.5f}, false, std::nullopt},
        {"opaque", 30, 5, {1, 1, 1, 1}, true, std::nullopt},
        {"clipped", 20, 20, {1, 1, 1, 1}, false, ShapeBatch::ClipRect{25, 22, 15, 9}},
        {"half outside", 50, -8, {1, 1, 1, 1}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture bySdl(64, 64), byRaster(64, 64);
        SoftwareRaster raster(2);
        for (Picture* p : {&bySdl, &byRaster}) {
            SDL_Texture* texture = KeptPixels::Create(p->renderer, label());
            ASSERT_NE(KeptPixels::Of(texture), nullptr);
            if (!c.opaque) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            p->Draw(
                [&](ShapeBatch& b) {
                    b.RoundedRect(-8, -8, 80, 80, 0, {0.1f, 0.3f, 0.4f, 1});
                    b.SetClip(c.clip);
                    b.Blit(texture, c.x, c.y, 37, 21, c.opaque, c.tint);
                },
                p == &byRaster ? &raster : nullptr);
            KeptPixels::Destroy(texture);
        }
        int worst = 0;
        std::string where;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                for (int k = 0; k < 4; ++k) {
                    const int d = std::abs(bySdl.Pixel(x, y)[k] - byRaster.Pixel(x, y)[k]);
                    if (d > worst) {
                        worst = d;
                        where = "(" + std::to_string(x) + ", " + std::to_string(y) + ") channel " + std::to_string(k) + ": " +
                                std::to_string(bySdl.Pixel(x, y)[k]) + " by the renderer, " + std::to_string(byRaster.Pixel(x, y)[k]) +
                                " by the raster";
                    }
                }
            }
        }
        EXPECT_LE(worst, 2) << where;
    }
}

// One-colour convex shapes are filled per pixel rather than through their ramp triangles: the
// picture must be the triangles' one (edges, corners, sub-pixel placement, see-through colours
// over a background, the clip), and a shape thinner than its fade keeps about its area in ink.
TEST(SoftwareRasterTest, ConvexShapesFilledPerPixelLookLikeTheirTriangles) {
    struct Case {
        const char* name;
        std::function<void(ShapeBatch&)> draw;
    };
    const Case cases[] = {
        {"circles", [](ShapeBatch& b) {
             float x = 12;
             for (const float r : {1.6f, 3.3f, 7.9f, 14.2f, 31.0f}) {
                 for (const float offset : {0.0f, 0.25f, 0.5f, 0.37f}) {
                     b.Circle({x + offset, 40 + r + offset * 3}, r, {0.9f, 0.3f, 0.1f, 1});
                     b.Circle({x + offset, 150 + r - offset}, r, {0.1f, 0.8f, 0.9f, 0.45f});
                     x += 2 * r + 3;
                     if (x > 280) x = 12;
                 }
             }
         }},
        {"rounded rects and a turned square", [](ShapeBatch& b) {
             b.RoundedRect(10.3f, 12.6f, 120, 40, 12, {1, 1, 1, 0.8f});
             b.RoundedRect(150, 20, 3.4f, 90, 1.2f, {0, 0, 0, 1});
             b.PushTransform(Affine2::Translate({220, 90}) * Affine2::Rotate(0.4f));
             b.RoundedRect(-30, -30, 60, 60, 0, {0.2f, 0.2f, 1, 1});
             b.PopTransform();
             b.Ellipse({80, 160}, 60, 9.5f, {1, 0.9f, 0.2f, 0.7f});
         }},
        {"sharp corners", [](ShapeBatch& b) {
             const Vector2 kite[4] = {{150, 90}, {200, 180}, {150, 230}, {100, 180}};
             b.Polygon(kite, {0.3f, 1, 0.3f, 0.6f});
             b.Capsule({40, 120}, {90, 210}, 10.5f, {1, 0.4f, 0.8f, 1});
         }},
        {"clipped", [](ShapeBatch& b) {
             b.SetClip(ShapeBatch::ClipRect{60, 50, 100, 80});
             b.Circle({100, 100}, 60, {1, 1, 1, 0.9f});
         }},
    };
    const auto background = [](ShapeBatch& b) {
        const Vector2 corners[4] = {{0, 0}, {300, 0}, {300, 260}, {0, 260}};
        const Color colours[4] = {{0.1f, 0.3f, 0.6f, 1}, {0.2f, 0.5f, 0.8f, 1}, {0.9f, 0.8f, 0.4f, 1}, {0.05f, 0.1f, 0.2f, 1}};
        b.Quad(corners, colours);
    };
    for (const Case& c : cases) {
        SoftwareRaster raster(1);
        Picture fills(300, 260), triangles(300, 260);
        const auto draw = [&](ShapeBatch& b) {
            background(b);
            c.draw(b);
        };
        fills.Draw(draw, &raster, {0, 0, 0, 0}, true);
        triangles.Draw(draw, &raster, {0, 0, 0, 0}, false);
        int worst = 0, off = 0;
        for (int y = 0; y < 260; ++y) {
            for (int x = 0; x < 300; ++x) {
                for (int k = 0; k < 4; ++k) {
                    const int d = std::abs(fills.Pixel(x, y)[k] - triangles.Pixel(x, y)[k]);
                    worst = std::max(worst, d);
                    off += d > 3 ? 1 : 0;
                }
            }
        }
        // The triangles round their fade on a 1/256 pixel grid, the fill in floating point.
        EXPECT_EQ(off, 0) << c.name << " (worst difference " << worst << ")";
    }
    // A long sliver, under a pixel wide towards its tip: the ramps fold over each other there,
    // the fill keeps the ink to the sliver's area.
    {
        SoftwareRaster raster(1);
        Picture fills(300, 80), triangles(300, 80);
        const auto draw = [](ShapeBatch& b) {
            const Vector2 sliver[3] = {{20, 20}, {280, 60}, {22, 36}};
            b.Polygon(sliver, {1, 1, 1, 1});
        };
        fills.Draw(draw, &raster, {0, 0, 0, 0}, true);
        triangles.Draw(draw, &raster, {0, 0, 0, 0}, false);
        double inkFills = 0, inkTriangles = 0;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 300; ++x) {
                inkFills += fills.Pixel(x, y)[3] / 255.0;
                inkTriangles += triangles.Pixel(x, y)[3] / 255.0;
            }
        }
        const double area = (260.0 * 16.0 - 40.0 * 2.0) / 2.0;
        EXPECT_NEAR(inkFills, area, 0.01 * area) << "the triangles give " << inkTriangles;
    }
    // Only the software target takes the fills; switched off, none is made.
    for (const bool on : {true, false}) {
        SoftwareRaster raster(1);
        Picture p(40, 40);
        ShapeBatch batch;
        batch.SetConvexFills(on);
        batch.Circle({20, 20}, 9, {1, 1, 1, 1});
        batch.RoundedRect(2, 2, 10, 10, 3, {1, 0, 0, 0.5f});
        batch.CircleGradient({20, 20}, 5, {1, 1, 1, 1}, {0, 0, 0, 1});  // a gradient keeps its triangles
        const ShapeBatch::SoftwareTarget target{&raster, p.surface, {0, 0, 40, 40}};
        batch.Flush(p.renderer, &target);
        EXPECT_EQ(batch.GetStats().convexFills, on ? 2 : 0);
    }
    // A dot of under a pixel: about its area in ink, not a full pixel.
    for (const float r : {0.3f, 0.6f, 0.9f}) {
        SoftwareRaster raster(1);
        Picture p(16, 16);
        p.Draw([&](ShapeBatch& b) { b.Circle({8.2f, 7.9f}, r, {1, 1, 1, 1}); }, &raster);
        double ink = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) ink += p.Pixel(x, y)[3] / 255.0;
        }
        const double area = 3.14159265 * (r + 0.5) * (r + 0.5) * 0.5;
        EXPECT_GT(ink, 0.2) << r;
        EXPECT_LT(ink, area + 1.0) << r;
    }
}

TEST(SoftwareRasterTest, TakesOnlyFormatsItCanBlend) {
    SDL_Surface* rgba = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* xrgb = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* rgb565 = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 16, SDL_PIXELFORMAT_RGB565);
    EXPECT_TRUE(SoftwareRaster::Supports(rgba));
    EXPECT_TRUE(SoftwareRaster::Supports(xrgb));
    EXPECT_FALSE(SoftwareRaster::Supports(rgb565));
    EXPECT_FALSE(SoftwareRaster::Supports(nullptr));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(xrgb);
    SDL_FreeSurface(rgb565);
}

}  // namespace
}  // namespace Platform::Render
