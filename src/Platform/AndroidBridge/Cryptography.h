// The two primitives the game's tokens need from the platform: bytes from the operating
// system's cryptographic generator and the MD5 digest. (The hub's own ciphers are the
// plug-in's affair: Desktop/HubCipher.)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Platform::AndroidBridge {

class Cryptography {
public:
    // Fills `out` from the system's cryptographic random source.
    static void RandomBytes(std::span<std::uint8_t> out);
    static std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data);
};

}  // namespace Platform::AndroidBridge
