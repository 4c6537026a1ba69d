/*
 * Turns a list of per-level figures into a bar chart with a smoothed line over it and saves it as
 * a PNG. The picture is painted in memory in back-to-front order: background, grid, bars, average
 * line, axes, then captions, so each later step covers what lies under it. Two small mappings
 * inside the drawing routine turn a figure into a height and a level's position into a column, and
 * bars, grid and line share them so that they stay aligned.
 */
#include "App/LevelCurve.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Log.h"
#include "Platform/Render/FontLibrary.h"

namespace App {

namespace {

constexpr int WIDTH = 1600, HEIGHT = 720;
constexpr int LEFT = 90, RIGHT = 30, TOP = 70, BOTTOM = 80;
constexpr float MAX_FIGURE = 10.0f;

// Borrows the surface: whoever made it must keep it alive while drawing and free it afterwards.
struct Canvas {
    SDL_Surface* surface;
    Uint32 Colour(Uint8 r, Uint8 g, Uint8 b) const { return SDL_MapRGBA(surface->format, r, g, b, 255); }
    void Fill(int x, int y, int w, int h, Uint32 colour) const {
        SDL_Rect r{x, y, w, h};
        SDL_FillRect(surface, &r, colour);
    }
    // A line of round dots close enough to read as a thick stroke.
    void Line(float x0, float y0, float x1, float y1, int thickness, Uint32 colour) const {
        const float length = std::hypot(x1 - x0, y1 - y0);
        // At least one step, so two equal end points give one dot's place and the division below
        // is never by zero.
        const int steps = std::max(1, static_cast<int>(length));
        for (int s = 0; s <= steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            Fill(static_cast<int>(std::lround(x0 + (x1 - x0) * t)) - thickness / 2, static_cast<int>(std::lround(y0 + (y1 - y0) * t)) - thickness / 2,
                 thickness, thickness, colour);
        }
    }
    // With `centred`, x is the middle of the text rather than its left edge; y is the top either
    // way. A missing font or a failed rendering leaves the text out and the drawing goes on.
    void Text(Platform::Render::FontLibrary& fonts, const std::string& text, int size, int x, int y, SDL_Color colour, bool centred = false) const {
        TTF_Font* font = fonts.Get(size, false);
        if (!font) return;
        SDL_Surface* picture = TTF_RenderUTF8_Blended(font, text.c_str(), colour);
        if (!picture) return;
        SDL_Rect at{centred ? x - picture->w / 2 : x, y, picture->w, picture->h};
        SDL_BlitSurface(picture, nullptr, surface, &at);
        SDL_FreeSurface(picture);
    }
};

}  // namespace

std::vector<float> LevelCurve::MovingAverage(const std::vector<float>& figures, int window) {
    std::vector<float> out(figures.size(), 0.0f);
    const int half = std::max(0, window / 2);
    for (std::size_t i = 0; i < figures.size(); ++i) {
        // The indices are unsigned, so the start is compared with `half` before subtracting;
        // otherwise it would wrap round near the first level.
        const std::size_t from = i >= static_cast<std::size_t>(half) ? i - static_cast<std::size_t>(half) : 0;
        const std::size_t to = std::min(figures.size() - 1, i + static_cast<std::size_t>(half));
        float sum = 0.0f;
        for (std::size_t j = from; j <= to; ++j) sum += figures[j];
        // Divides by the values really summed: with a window of 5, the first of ten levels
        // averages indices 0 to 2 and divides by 3.
        out[i] = sum / static_cast<float>(to - from + 1);
    }
    return out;
}

bool LevelCurve::Draw(const std::vector<float>& figures, const std::string& title, const std::filesystem::path& out) {
    if (figures.empty()) {
        Platform::Engine::Log::Error("The difficulty curve needs at least one level");
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Platform::Engine::Log::Error(std::string("Cannot make the curve's picture: ") + SDL_GetError());
        return false;
    }
    const Canvas c{surface};
    Platform::Render::FontLibrary fonts;
    const SDL_Color ink{40, 48, 66, 255}, faint{120, 130, 150, 255};
    c.Fill(0, 0, WIDTH, HEIGHT, c.Colour(250, 251, 253));
    const int plotW = WIDTH - LEFT - RIGHT, plotH = HEIGHT - TOP - BOTTOM;
    // Screen y grows downwards, so the figure is flipped: 0 lands at 640, 5 at 355 and 10 at 70.
    // Figures outside the scale are held at its edges.
    auto yOf = [&](float figure) { return static_cast<float>(TOP) + static_cast<float>(plotH) * (1.0f - std::clamp(figure, 0.0f, MAX_FIGURE) / MAX_FIGURE); };
    const float step = static_cast<float>(plotW) / static_cast<float>(figures.size());
    // The half step centres each level in its slot: 20 levels give slots 74 wide, the first
    // centred at 127.
    auto xOf = [&](std::size_t i) { return static_cast<float>(LEFT) + step * (static_cast<float>(i) + 0.5f); };

    for (int g = 0; g <= 10; g += 2) {
        const int y = static_cast<int>(yOf(static_cast<float>(g)));
        c.Fill(LEFT, y, plotW, 1, c.Colour(220, 224, 232));
        c.Text(fonts, std::to_string(g), 20, LEFT - 34, y - 12, faint);
    }
    const std::size_t labelEvery = figures.size() > 60 ? 10 : 5;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const float x = xOf(i);
        const float top = yOf(figures[i]);
        const int w = std::max(2, static_cast<int>(step * 0.7f));
        // At least one pixel tall, so a level with figure 0 still shows.
        c.Fill(static_cast<int>(x) - w / 2, static_cast<int>(top), w, std::max(1, static_cast<int>(yOf(0.0f) - top)), c.Colour(126, 186, 230));
        if ((i + 1) % labelEvery == 0 || i == 0) c.Text(fonts, std::to_string(i + 1), 18, static_cast<int>(x), TOP + plotH + 8, faint, true);
    }
    const std::vector<float> average = MovingAverage(figures);
    for (std::size_t i = 1; i < average.size(); ++i) {
        c.Line(xOf(i - 1), yOf(average[i - 1]), xOf(i), yOf(average[i]), 5, c.Colour(230, 110, 60));
    }
    c.Fill(LEFT, TOP + plotH, plotW, 2, c.Colour(90, 100, 120));
    c.Fill(LEFT, TOP, 2, plotH, c.Colour(90, 100, 120));
    c.Text(fonts, "Difficulty per level of " + title + " (bars) and its moving average over " + std::to_string(AVERAGE_WINDOW) + " levels (line)",
           26, LEFT, 20, ink);
    c.Text(fonts, "level", 20, LEFT + plotW / 2, HEIGHT - 36, faint, true);
    const bool ok = IMG_SavePNG(surface, out.string().c_str()) == 0;
    if (!ok) Platform::Engine::Log::Error("Cannot write the curve " + out.string() + ": " + IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace App
