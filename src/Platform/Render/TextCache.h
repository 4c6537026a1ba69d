// Pictures of text for one SDL renderer: each label is rasterised once per (text, pixel size,
// weight, wrap width, alignment) into a white texture that is tinted when drawn, and dropped
// after it has gone unused for a while (a ticking counter makes a new picture every second, so
// the cache must not grow with them).
#pragma once

#include <SDL.h>

#include <map>
#include <string>
#include <tuple>

#include "Platform/Render/FontLibrary.h"

namespace Platform::Render {

class TextCache {
public:
    enum class Align { Left, Center, Right };
    struct Picture {
        SDL_Texture* texture = nullptr;  // owned by the cache; valid until EndFrame
        int width = 0, height = 0;       // pixels
    };

    // Frames an unused picture is kept.
    static constexpr int KEEP_FRAMES = 90;
    // Pictures kept at most; the least recently used go first beyond this.
    static constexpr std::size_t MAX_PICTURES = 400;

    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // `wrapWidth` in pixels breaks lines at that width; 0 breaks only at newlines. An empty
    // text or a missing font gives an empty picture.
    Picture Get(const std::string& text, int pixelSize, bool bold, int wrapWidth, Align align);
    // The font's line height at `pixelSize`, for laying labels out (0 without a font).
    int LineHeight(int pixelSize, bool bold);
    void EndFrame();
    std::size_t Size() const { return pictures_.size(); }

private:
    using Key = std::tuple<std::string, int, bool, int, int>;
    struct Entry {
        Picture picture;
        long long lastUsed = 0;
    };
    void Drop(std::map<Key, Entry>::iterator it);

    SDL_Renderer* renderer_;
    FontLibrary fonts_;
    std::map<Key, Entry> pictures_;
    long long frame_ = 0;
};

}  // namespace Platform::Render
