// Game icons for the cross-promotion tiles: a picture per name, drawn on demand (a rounded
// tile in a colour taken from the name, with a light disc and ring), served as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Devserver {

class IconPainter {
public:
    // RGBA pixels, rows from the top, `size` x `size`.
    static std::vector<std::uint8_t> Paint(std::string_view name, int size);
    // A PNG file of 8-bit RGBA pixels (stored deflate blocks: icons are small and this needs
    // no compression library).
    static std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba);
};

}  // namespace Devserver
