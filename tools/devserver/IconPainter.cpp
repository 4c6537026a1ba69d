/*
 * Draws a square icon from a name and packs pixels into a PNG file. Paint hashes the name to a hue
 * and shades each pixel by its distance from a rounded tile, a disc and a ring. EncodePng lays the
 * rows out as a zlib stream and wraps it in checksummed chunks. The picture depends on nothing but
 * the name and the size.
 */
#include "devserver/IconPainter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Devserver {

namespace {

std::uint32_t Crc32(const std::string& data, std::size_t from) {
    // Built once, on the first call; entry n is the CRC remainder of the single byte n.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = from; i < data.size(); ++i) c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void Be32(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

void Chunk(std::string& png, const char* type, const std::string& data) {
    Be32(png, static_cast<std::uint32_t>(data.size()));
    // Taken after the length field, because a PNG chunk's CRC covers the type and the data but not
    // the length.
    const std::size_t start = png.size();
    png += type;
    png += data;
    Be32(png, Crc32(png, start));
}

float Smooth(float edge0, float edge1, float x) {
    // The two edges must differ, or this divides by zero.
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace

std::vector<std::uint8_t> IconPainter::Paint(std::string_view name, int size) {
    std::uint32_t hash = 2166136261u;
    // FNV-1a hash. The cast stops a negative char from spreading its sign into the upper bits.
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    const float hue = static_cast<float>(hash % 360) / 60.0f;
    auto channel = [&](float offset) {
        const float k = std::fmod(offset + hue, 6.0f);
        // Hue 0 gives k = 5, 3 and 1 for the three channels, hence 0.75, 0.20 and 0.20: a red.
        // Every channel stays between 0.20 and 0.75, so the light disc stands out.
        return 0.75f - 0.55f * std::max(0.0f, std::min({k, 4.0f - k, 1.0f}));
    };
    const float base[3] = {channel(5), channel(3), channel(1)};

    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4);
    const float half = size / 2.0f, corner = size * 0.22f, aa = 1.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float fx = x + 0.5f - half, fy = y + 0.5f - half;
            // Rounded square: signed distance to its edge.
            const float qx = std::abs(fx) - (half - corner - 1), qy = std::abs(fy) - (half - corner - 1);
            // Negative inside, zero on the edge, positive outside. The edge lies one pixel within
            // the picture, which leaves room for the soft rim of width `aa` on either side.
            const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - corner;
            const float tile = 1 - Smooth(-aa, aa, outside);
            const float r = std::hypot(fx, fy);
            const float disc = 1 - Smooth(size * 0.26f - aa, size * 0.26f + aa, r);
            const float ring = 1 - Smooth(size * 0.035f - aa, size * 0.035f + aa, std::abs(r - size * 0.36f));
            const float light = std::max(disc, ring * 0.85f);
            // Darkens from about 1.0 at the top row to about 0.75 at the bottom.
            const float shade = 1.0f - 0.25f * (fy / size + 0.5f);
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c) {
                const float v = base[c] * shade * (1 - light) + 0.97f * light;
                p[c] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            }
            // The colour is not multiplied by this alpha, since PNG stores the two separately.
            p[3] = static_cast<std::uint8_t>(std::lround(tile * 255.0f));
        }
    }
    return px;
}

std::string IconPainter::EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (1 + static_cast<std::size_t>(width) * 4));
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        raw.append(reinterpret_cast<const char*>(rgba.data()) + static_cast<std::size_t>(y) * width * 4, static_cast<std::size_t>(width) * 4);
    }
    std::string z = "\x78\x01";
    // A stored block holds at most 65535 bytes, as its length has 16 bits. A 128 x 128 icon has
    // 128 * 513 = 65664 raw bytes and takes two blocks, of 65535 and 129. Empty input still gets
    // one final block, which a deflate stream needs.
    for (std::size_t at = 0; at < raw.size() || raw.empty(); at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n >= raw.size();
        z += static_cast<char>(last ? 1 : 0);
        // The length goes low byte first, followed by its complement, unlike the big-endian fields
        // around it.
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, at, n);
        if (raw.empty()) break;
    }
    // Adler-32 of the raw rows, without the block headers; zlib expects it at the end of the
    // stream.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Be32(z, (b << 16) | a);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    Be32(ihdr, static_cast<std::uint32_t>(width));
    Be32(ihdr, static_cast<std::uint32_t>(height));
    // The explicit length keeps the zero bytes, at which a plain literal would be cut. The values
    // mean 8 bits per channel and RGBA, with no interlacing.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    return png;
}

}  // namespace Devserver
