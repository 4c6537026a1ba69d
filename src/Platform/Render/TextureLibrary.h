// Pictures registered under a name at run time (downloaded icons), which UI images can show by
// sprite name like any drawn art. Pixels are kept here; each renderer makes its own texture
// from them when first drawn, and again when a name is registered anew.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Render {

class TextureLibrary {
public:
    struct Picture {
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
        std::uint64_t version = 0;       // changes with every registration
    };

    // Largest side accepted, in pixels.
    static constexpr int MAX_SIDE = 4096;

    // False (and logged) when the size and the pixel count do not match or exceed the limits.
    static bool Register(const std::string& name, int width, int height, std::vector<std::uint8_t> rgba);
    static void Remove(const std::string& name);
    static const Picture* Find(const std::string& name);
    static void Clear();
};

}  // namespace Platform::Render
