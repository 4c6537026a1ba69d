#include "Platform/Web/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace Platform::Web {

namespace {
// PNG keeps its size in the first chunk, so an oversized picture is refused before decoding.
bool PngTooLarge(std::string_view bytes) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0) return false;
    auto be32 = [&](std::size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
    };
    return be32(16) > std::uint32_t(Texture2D::kMaxSide) || be32(20) > std::uint32_t(Texture2D::kMaxSide);
}
}  // namespace

Texture2D::Texture2D(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba)) {}

std::shared_ptr<const Texture2D> Texture2D::Decode(std::string_view bytes, std::string& error) {
    if (bytes.empty()) {
        error = "the image is empty";
        return nullptr;
    }
    if (PngTooLarge(bytes)) {
        error = "the image is larger than " + std::to_string(kMaxSide) + " pixels on a side";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* decoded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!decoded) {
        error = std::string("the image could not be decoded: ") + IMG_GetError();
        return nullptr;
    }
    if (decoded->w <= 0 || decoded->h <= 0 || decoded->w > kMaxSide || decoded->h > kMaxSide) {
        error = "the image is larger than " + std::to_string(kMaxSide) + " pixels on a side";
        SDL_FreeSurface(decoded);
        return nullptr;
    }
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
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * w * 4, static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return std::make_shared<const Texture2D>(w, h, std::move(pixels));
}

}  // namespace Platform::Web
