// The wire forms the hub plug-in shares with the maker's servers (the devserver speaks them
// too). All sizes in bytes, base64 standard with padding:
//
//   encrypted request text:  base64( 0x01 || RSA-OAEP(SHA-256, MGF1-SHA-256, no label) of a fresh
//                            32-byte AES key || 12-byte nonce || AES-256-GCM ciphertext || 16-byte tag )
//   signed response text:    base64(payload) "." base64(RSA-PSS(SHA-256, MGF1-SHA-256, salt 32) signature)
//
// The plug-in side holds public keys only (Encrypt, Verify); the server side (Decrypt, Sign,
// GenerateKeyPair) is here so both ends are one definition. Keys are PEM texts: a
// SubjectPublicKeyInfo "PUBLIC KEY", a PKCS#8 "PRIVATE KEY"; RSA of at least 2048 bits. Every
// failure is an empty result, never an exception; the library's error queue is cleared.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Platform::AndroidBridge::Desktop {

class HubCipher {
public:
    static constexpr unsigned char ENVELOPE_VERSION = 0x01;
    static constexpr int MINIMUM_KEY_BITS = 2048;

    // None when the key is not a usable RSA public key.
    static std::optional<std::string> Encrypt(std::string_view plainText, std::string_view publicKeyPem);
    // The signed payload, or none when the text is malformed, the signature does not verify
    // or the key is not a usable RSA public key.
    static std::optional<std::string> Verify(std::string_view signedText, std::string_view publicKeyPem);

    // Server side.
    static std::optional<std::string> Decrypt(std::string_view envelope, std::string_view privateKeyPem);
    static std::optional<std::string> Sign(std::string_view payload, std::string_view privateKeyPem);
    struct KeyPair {
        std::string privateKeyPem;
        std::string publicKeyPem;
    };
    // Public exponent 65537. 8192 bits take tens of seconds.
    static std::optional<KeyPair> GenerateKeyPair(int bits);

    static bool IsPublicKeyPem(std::string_view text);
};

}  // namespace Platform::AndroidBridge::Desktop
