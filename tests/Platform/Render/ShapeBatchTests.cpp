// Shapes come out smooth: every outline fades over about a pixel, whatever the renderer, and
// the inside is solid. Drawn with SDL's software renderer onto a transparent surface, so the
// alpha of each pixel is exactly the coverage the batch produced.
#include "Platform/Render/ShapeBatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace Platform::Render {
namespace {

using Engine::Color;
using Engine::Vector2;

class Canvas {
public:
    Canvas(int w, int h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
    }
    ~Canvas() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    int Alpha(int x, int y) const {
        const auto* px = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
        return px[3];  // RGBA32: bytes in r, g, b, a order
    }
    void Draw(const std::function<void(ShapeBatch&)>& draw) {
        ShapeBatch batch;
        draw(batch);
        batch.Flush(renderer);
        SDL_RenderPresent(renderer);
    }
    SDL_Surface* surface;
    SDL_Renderer* renderer;
};

// Alphas along row `y` from x0 to x1.
std::vector<int> Row(const Canvas& c, int y, int x0, int x1) {
    std::vector<int> out;
    for (int x = x0; x <= x1; ++x) out.push_back(c.Alpha(x, y));
    return out;
}

std::string Describe(const std::vector<int>& v) {
    std::string s;
    for (int a : v) s += std::to_string(a) + " ";
    return s;
}

TEST(ShapeBatchTest, EdgesFadeOverAboutOnePixelAndInsidesAreSolid) {
    struct Case {
        const char* what;
        std::function<void(ShapeBatch&)> draw;
        int y, x0, x1;  // a row that runs from inside the shape to outside across its right edge
    };
    const Case cases[] = {
        {"circle", [](ShapeBatch& b) { b.Circle({50.3f, 50.0f}, 20.0f, Color::White()); }, 50, 50, 80},
        {"rounded rect", [](ShapeBatch& b) { b.RoundedRect(10.0f, 20.0f, 60.4f, 40.0f, 8.0f, Color::White()); }, 40, 40, 85},
        {"capsule", [](ShapeBatch& b) { b.Capsule({20, 50}, {60, 50}, 10.3f, Color::White()); }, 50, 40, 85},
        {"thick stroke", [](ShapeBatch& b) { b.Line({20, 30}, {20, 70}, 30.6f, Color::White(), false); }, 50, 20, 50},
        {"turned square",
         [](ShapeBatch& b) {
             b.PushTransform(Affine2::Translate(50, 50) * Affine2::Rotate(0.3f));
             const Vector2 sq[4] = {{-15, -15}, {15, -15}, {15, 15}, {-15, 15}};
             b.Polygon(sq, Color::White());
             b.PopTransform();
         },
         50, 50, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas(100, 100);
        canvas.Draw(c.draw);
        const std::vector<int> row = Row(canvas, c.y, c.x0, c.x1);
        EXPECT_EQ(row.front(), 255) << "inside is solid: " << Describe(row);
        EXPECT_EQ(row.back(), 0) << "outside is clear: " << Describe(row);
        int partial = 0;
        for (int a : row) partial += (a > 0 && a < 255) ? 1 : 0;
        EXPECT_GE(partial, 1) << "the edge has partially covered pixels: " << Describe(row);
        EXPECT_LE(partial, 3) << "and the ramp stays narrow: " << Describe(row);
        // Coverage only falls from the inside outwards: no halo or gap along the edge.
        for (std::size_t i = 1; i < row.size(); ++i) EXPECT_LE(row[i], row[i - 1]) << Describe(row);
    }
}

TEST(ShapeBatchTest, BigShapesHaveNoSeamsInside) {
    // Large shapes are built of many triangles; none of their shared edges may show.
    struct Case {
        const char* what;
        std::function<void(ShapeBatch&)> draw;
        std::function<bool(float x, float y)> inside;  // well inside the shape
    };
    const Case cases[] = {
        {"disc", [](ShapeBatch& b) { b.Circle({100, 100}, 90, Color::White()); },
         [](float x, float y) { return std::hypot(x + 0.5f - 100, y + 0.5f - 100) < 87.5f; }},
        {"rounded panel", [](ShapeBatch& b) { b.RoundedRect(10, 30, 180, 140, 30, Color::White()); },
         [](float x, float y) { return x > 40 && x < 160 && y > 33 && y < 167; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas(200, 200);
        canvas.Draw(c.draw);
        int checked = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                if (!c.inside(static_cast<float>(x), static_cast<float>(y))) continue;
                ++checked;
                ASSERT_EQ(canvas.Alpha(x, y), 255) << "at " << x << "," << y;
            }
        }
        EXPECT_GT(checked, 0);
    }
}

TEST(ShapeBatchTest, AGlowFadesSmoothlyToNothing) {
    Canvas canvas(200, 200);
    canvas.Draw([](ShapeBatch& b) { b.Glow({100.5f, 100.5f}, 80, Color::White()); });
    const std::vector<int> row = Row(canvas, 100, 100, 190);
    EXPECT_GT(row.front(), 235) << Describe(row);
    EXPECT_EQ(row[81], 0) << Describe(row);
    for (std::size_t i = 1; i < row.size(); ++i) {
        EXPECT_LE(row[i], row[i - 1]) << Describe(row);
        EXPECT_LE(row[i - 1] - row[i], 12) << "no hard step: " << Describe(row);
    }
}

TEST(ShapeBatchTest, AlphaAndTransformStacksApplyAndUnwind) {
    Canvas canvas(100, 100);
    canvas.Draw([](ShapeBatch& b) {
        b.PushAlpha(0.5f);
        b.PushTransform(Affine2::Translate(30, 30) * Affine2::Scale(2));
        b.Circle({0, 0}, 5, Color::White());  // radius 10 at (30, 30), half transparent
        b.PopTransform();
        b.PopAlpha();
        b.Circle({70, 70}, 5, Color::White());  // back to identity and full alpha
    });
    EXPECT_NEAR(canvas.Alpha(30, 30), 128, 2);
    EXPECT_GT(canvas.Alpha(38, 30), 0) << "the scale doubled the radius";
    EXPECT_EQ(canvas.Alpha(70, 70), 255);
    EXPECT_EQ(canvas.Alpha(78, 70), 0) << "the scale did not leak into later shapes";
}

TEST(ShapeBatchTest, ClipLimitsLaterShapesOnly) {
    Canvas canvas(100, 100);
    canvas.Draw([](ShapeBatch& b) {
        b.SetClip(ShapeBatch::ClipRect{0, 0, 50, 100});
        b.RoundedRect(10, 10, 80, 30, 0, Color::White());
        b.SetClip(std::nullopt);
        b.RoundedRect(10, 60, 80, 30, 0, Color::White());
    });
    EXPECT_EQ(canvas.Alpha(30, 25), 255);
    EXPECT_EQ(canvas.Alpha(70, 25), 0) << "clipped away";
    EXPECT_EQ(canvas.Alpha(70, 75), 255) << "drawn after the clip was lifted";
}

TEST(ShapeBatchTest, ThinStrokesKeepTheirWeightAsFaintLines) {
    // A line thinner than a pixel must not vanish nor turn into a full-pixel line.
    Canvas canvas(60, 20);
    canvas.Draw([](ShapeBatch& b) { b.Line({5, 10.5f}, {55, 10.5f}, 0.5f, Color::White(), false); });
    const int a = canvas.Alpha(30, 10);
    EXPECT_GT(a, 40);
    EXPECT_LT(a, 200);
}

}  // namespace
}  // namespace Platform::Render
