// A picture decoded from downloaded bytes (PNG, JPEG, ...): 8-bit RGBA pixels, rows from the
// top. The renderer uploads it and registers it under a sprite name; this type only holds it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Web {

class Texture2D {
public:
    // Icons are a few hundred pixels; anything larger than this is refused before it can take
    // gigabytes of memory (a small compressed file can claim a huge picture).
    static constexpr int MAX_SIDE = 4096;

    Texture2D(int width, int height, std::vector<std::uint8_t> rgba);

    // Null with `error` set when the bytes are not a picture SDL_image can read or the picture
    // is larger than `maxSide` (at most MAX_SIDE) on a side. Safe to call from any thread.
    static std::shared_ptr<const Texture2D> Decode(std::string_view bytes, std::string& error, int maxSide = MAX_SIDE);

    // This picture halved (2x2 box filter) until neither side exceeds `side`; itself when it
    // already fits. Safe to call from any thread.
    static std::shared_ptr<const Texture2D> FitWithin(std::shared_ptr<const Texture2D> picture, int side);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Width * Height * 4 bytes: R, G, B, A.
    const std::vector<std::uint8_t>& Pixels() const { return rgba_; }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace Platform::Web
