// Draws the interface: the screen canvases in their draw order (images by sprite name with
// fills, text in Quicksand, canvas-group alpha, clipping, pressed buttons that sink and shrink),
// the small canvases that float in the world (a swimmer's timer bar), and the loading screen.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "Platform/Engine/Math.h"
#include "Platform/Render/TextCache.h"
#include "Platform/UI/Rect.h"

namespace Platform::Engine {
class World;
}
namespace Platform::UI {
class Image;
class Text;
struct UIElement;
}  // namespace Platform::UI

namespace Platform::Render {

class Palette;
class ShapeBatch;

class UIPainter {
public:
    struct Counts {
        int images = 0;
        int texts = 0;
        int worldImages = 0;
    };
    using WorldToScreen = std::function<Engine::Vector2(Engine::Vector3)>;

    explicit UIPainter(SDL_Renderer* renderer);
    ~UIPainter();
    UIPainter(const UIPainter&) = delete;
    UIPainter& operator=(const UIPainter&) = delete;

    // `targetScale`: target pixels per viewport pixel (1 unless drawing at another size).
    void DrawScreenCanvases(Engine::World& world, ShapeBatch& batch, const Palette& palette, float targetScale,
                            double unscaledSeconds);
    // Canvases whose objects have no RectTransform sit in the world at their objects' places.
    void DrawWorldCanvases(Engine::World& world, ShapeBatch& batch, const Palette& palette, const WorldToScreen& toScreen,
                           float pixelsPerUnit, double seconds);
    void DrawLoadingScreen(Engine::World& world, ShapeBatch& batch, const Palette& palette, float width, float height,
                           double unscaledSeconds);
    // After the batch has been flushed: drops text pictures that went unused.
    void EndFrame();

    const Counts& LastCounts() const { return counts_; }
    TextCache& Text() { return text_; }

    // World units of a floating image with no rect of its own, by sprite.
    static Engine::Vector2 WorldImageSize(const std::string& sprite);

private:
    void DrawImage(ShapeBatch& batch, const Palette& palette, const UI::Image& image, UI::Rect rect, Engine::Color colour,
                   float pixelScale, double seconds, bool pressed);
    void DrawRadial(ShapeBatch& batch, const UI::Image& image, const UI::Rect& rect, Engine::Color colour, float pixelScale);
    void DrawLabel(ShapeBatch& batch, const UI::Text& label, const UI::Rect& rect, float alpha, float rasterScale,
                   float displayScale);
    void DrawString(ShapeBatch& batch, const std::string& text, Engine::Vector2 centre, float pixelSize, Engine::Color colour,
                    bool bold);
    SDL_Texture* PictureTexture(const std::string& name);
    void ReportUnknown(const std::string& sprite);

    SDL_Renderer* renderer_;
    TextCache text_;
    std::map<std::string, std::pair<std::uint64_t, SDL_Texture*>> pictures_;
    std::set<std::string> reported_;
    Counts counts_;
};

}  // namespace Platform::Render
