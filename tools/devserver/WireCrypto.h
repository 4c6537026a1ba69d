// The server side of the two wire forms the game's hub plug-in speaks:
//
//   encrypted request text  base64( 0x01 || RSA-OAEP(SHA-256, MGF1-SHA-256, no label) of a
//                           32-byte AES key || 12-byte nonce || AES-256-GCM ciphertext || 16-byte tag )
//   signed response text    base64(payload) "." base64(RSA-PSS(SHA-256, MGF1-SHA-256, salt 32))
//
// Private keys never leave this process.
#pragma once

#include <openssl/evp.h>

#include <optional>
#include <string>
#include <string_view>

namespace Devserver {

class WireCrypto {
public:
    static constexpr unsigned char kVersion = 0x01;
    static constexpr std::size_t kNonceBytes = 12;
    static constexpr std::size_t kTagBytes = 16;
    static constexpr std::size_t kKeyBytes = 32;

    // The UTF-8 text inside an encrypted request text made with `privateKey`'s public half, or
    // empty with `error` saying which part is wrong (never echoing the input).
    static std::optional<std::string> Open(EVP_PKEY* privateKey, std::string_view text, std::string& error);

    // The signed response text for `payload`.
    static std::string Sign(EVP_PKEY* privateKey, std::string_view payload);

    // Compares two secrets in time that does not depend on where they differ (both are
    // hashed first, so their lengths do not show either).
    static bool SameSecret(std::string_view expected, std::string_view given);
};

}  // namespace Devserver
