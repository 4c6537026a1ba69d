/*
 * Turns encoded image bytes into tightly packed RGBA pixels and shrinks pictures by halving.
 * Decode checks the size before and after decoding, converts to one pixel format and copies the
 * rows out of SDL's surface. Failures return null with a message in the error argument. Results
 * are shared as const, so FitWithin makes a new picture for each step.
 */
#include "Platform/Web/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

namespace Platform::Web {

namespace {
// PNG keeps its size in the first chunk, so an oversized picture is refused before decoding.
bool PngTooLarge(std::string_view bytes, int maxSide) {
    static constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // 24 bytes reach to the end of the width and height, at offsets 16 and 20. Shorter or non-PNG
    // data returns false and is left to the decoder and the later size check.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), SIGNATURE, 8) != 0) return false;
    auto be32 = [&](std::size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
        // Widening to 32 bits before the shift keeps a high first byte from overflowing a signed
        // int.
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
    };
    return be32(16) > std::uint32_t(maxSide) || be32(20) > std::uint32_t(maxSide);
}
}  // namespace

// Callers pass width * height * 4 bytes, four per pixel with no row padding; FitWithin indexes by
// that layout.
Texture2D::Texture2D(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba)) {}

std::shared_ptr<const Texture2D> Texture2D::Decode(std::string_view bytes, std::string& error, int maxSide) {
    // Keeping the limit at 1 or more also makes its conversion to unsigned in PngTooLarge valid.
    maxSide = std::clamp(maxSide, 1, MAX_SIDE);
    if (bytes.empty()) {
        error = "the image is empty";
        return nullptr;
    }
    if (PngTooLarge(bytes, maxSide)) {
        error = "the image is larger than " + std::to_string(maxSide) + " pixels on a side";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The argument 1 makes SDL_image close the stream itself, also on failure, so it is not freed
    // here.
    SDL_Surface* decoded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!decoded) {
        error = std::string("the image could not be decoded: ") + IMG_GetError();
        return nullptr;
    }
    // This covers formats other than PNG, whose size is known only after decoding.
    if (decoded->w <= 0 || decoded->h <= 0 || decoded->w > maxSide || decoded->h > maxSide) {
        error = "the image is larger than " + std::to_string(maxSide) + " pixels on a side";
        SDL_FreeSurface(decoded);
        return nullptr;
    }
    // RGBA32 means the bytes lie as R, G, B, A in memory on any endianness. The conversion makes a
    // separate surface, so the decoded one can go at once.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) {
        error = std::string("the image could not be converted: ") + SDL_GetError();
        return nullptr;
    }
    const int w = rgba->w, h = rgba->h;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y) {
        // Rows are copied singly because the pitch may exceed w * 4 through padding.
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * w * 4, static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return std::make_shared<const Texture2D>(w, h, std::move(pixels));
}

// Halves both sides until they fit, so 1000 x 600 with side 300 goes through 500 x 300 to 250 x
// 150. A picture that already fits is returned as it is, never enlarged.
std::shared_ptr<const Texture2D> Texture2D::FitWithin(std::shared_ptr<const Texture2D> picture, int side) {
    if (!picture || side < 1) return picture;
    while (picture->Width() > side || picture->Height() > side) {
        const int w = std::max(picture->Width() / 2, 1), h = std::max(picture->Height() / 2, 1);
        const int sw = picture->Width(), sh = picture->Height();
        const std::vector<std::uint8_t>& src = picture->Pixels();
        std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        for (int y = 0; y < h; ++y) {
            // The clamp matters once a side is down to 1: both samples then read row 0 instead of
            // running past the end.
            const int y0 = std::min(2 * y, sh - 1), y1 = std::min(2 * y + 1, sh - 1);
            for (int x = 0; x < w; ++x) {
                const int x0 = std::min(2 * x, sw - 1), x1 = std::min(2 * x + 1, sw - 1);
                for (int c = 0; c < 4; ++c) {
                    const auto at = [&](int px, int py) { return static_cast<unsigned>(src[(static_cast<std::size_t>(py) * sw + px) * 4 + c]); };
                    // Adding 2 before dividing by 4 rounds to nearest: 10, 11, 11, 11 sum to 43
                    // and give 11, not 10.
                    out[(static_cast<std::size_t>(y) * w + x) * 4 + c] = static_cast<std::uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
                }
            }
        }
        // The source reference points into the old picture, so it is replaced only after the last
        // read.
        picture = std::make_shared<const Texture2D>(w, h, std::move(out));
    }
    return picture;
}

}  // namespace Platform::Web
