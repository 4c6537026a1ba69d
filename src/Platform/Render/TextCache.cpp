/*
 * Turns text into textures and reuses them while the same request keeps coming. Get finds or makes
 * an entry and stamps it with frame_. EndFrame advances that counter and evicts by the stamps, so
 * it belongs after the frame's pictures have been drawn.
 */
#include "Platform/Render/TextCache.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <vector>

#include "Platform/Render/KeptPixels.h"

namespace Platform::Render {

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {}

TextCache::~TextCache() {
    for (auto& [key, entry] : pictures_) {
        KeptPixels::Destroy(entry.picture.texture);
    }
}

// Erasing invalidates `it`, so a caller that walks the map must step past it first.
void TextCache::Drop(std::map<Key, Entry>::iterator it) {
    KeptPixels::Destroy(it->second.picture.texture);
    pictures_.erase(it);
}

int TextCache::LineHeight(int pixelSize, bool bold) {
    TTF_Font* font = fonts_.Get(pixelSize, bold);
    return font ? TTF_FontLineSkip(font) : 0;
}

TextCache::Picture TextCache::Get(const std::string& text, int pixelSize, bool bold, int wrapWidth, Align align) {
    if (text.empty() || !renderer_ || pixelSize <= 0) return {};
    // A negative wrap width becomes 0 here, so both share one entry.
    Key key{text, pixelSize, bold, std::max(wrapWidth, 0), static_cast<int>(align)};
    if (auto it = pictures_.find(key); it != pictures_.end()) {
        it->second.lastUsed = frame_;
        return it->second.picture;
    }
    Entry entry;
    entry.lastUsed = frame_;
    if (TTF_Font* font = fonts_.Get(pixelSize, bold)) {
        // Alignment is state of the font, not an argument of the render call, so it is set before
        // each rendering.
        TTF_SetFontWrappedAlign(font, align == Align::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                              : TTF_WRAPPED_ALIGN_CENTER);
        SDL_Surface* surface =
            TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(std::max(wrapWidth, 0)));
        if (surface) {
            entry.picture.width = surface->w;
            entry.picture.height = surface->h;
            entry.picture.texture = KeptPixels::Create(renderer_, surface);
            if (entry.picture.texture) SDL_SetTextureBlendMode(entry.picture.texture, SDL_BLENDMODE_BLEND);
        }
    }
    // Remembered even when empty: a text the font cannot draw is not retried every frame.
    return pictures_.emplace(std::move(key), entry).first->second.picture;
}

void TextCache::EndFrame() {
    ++frame_;
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        auto next = std::next(it);
        // An entry stamped 10 survives while frame_ is 100 (difference 90) and goes when it
        // reaches 101.
        if (frame_ - it->second.lastUsed > KEEP_FRAMES) Drop(it);
        it = next;
    }
    if (pictures_.size() <= MAX_PICTURES) return;
    std::vector<std::pair<long long, Key>> byAge;
    for (const auto& [key, entry] : pictures_) byAge.emplace_back(entry.lastUsed, key);
    std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // With 403 entries the three oldest go. The early return above keeps this unsigned subtraction
    // from wrapping, and byAge holds copies of the keys, so its size stays fixed while the map
    // shrinks.
    for (std::size_t i = 0; i < byAge.size() - MAX_PICTURES; ++i) Drop(pictures_.find(byAge[i].second));
}

}  // namespace Platform::Render
