/*
 * Gets random bytes and MD5 digests from OpenSSL, with the kernel's generator standing in when
 * OpenSSL delivers no random bytes.
 */
#include "Platform/AndroidBridge/Cryptography.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <random>
#include <stdexcept>

namespace Platform::AndroidBridge {

void Cryptography::RandomBytes(std::span<std::uint8_t> out) {
    if (out.empty()) return;
    if (RAND_bytes(out.data(), static_cast<int>(out.size())) == 1) return;
    // OpenSSL could not seed itself; the kernel's generator is the same source underneath.
    std::random_device device("/dev/urandom");
    // Each draw gives a wider unsigned number, of which only the low byte is kept.
    for (std::uint8_t& b : out) b = static_cast<std::uint8_t>(device());
}

std::array<std::uint8_t, 16> Cryptography::Md5(std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, 16> digest{};
    std::size_t length = 0;
    // A length other than 16 counts as a failure too, so the caller gets a full digest or an
    // exception.
    if (EVP_Q_digest(nullptr, "MD5", nullptr, data.data(), data.size(), digest.data(), &length) != 1 || length != digest.size()) {
        throw std::runtime_error("MD5 is not available from the crypto library");
    }
    return digest;
}

}  // namespace Platform::AndroidBridge
