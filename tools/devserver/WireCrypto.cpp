/*
 * Opens encrypted request texts, signs response texts and compares secrets, all with OpenSSL and
 * without state kept between calls. Open decodes the base64, cuts the bytes at fixed offsets,
 * unwraps the AES key with RSA and decrypts the rest with it; a failed check or step sets an error
 * and returns nothing. Sign throws instead. The contexts sit in unique_ptr aliases, so early
 * returns and throws release them.
 */
#include "devserver/WireCrypto.h"

#include <openssl/crypto.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "devserver/Base64.h"

namespace Devserver {

namespace {
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
}  // namespace

std::optional<std::string> WireCrypto::Open(EVP_PKEY* privateKey, std::string_view text, std::string& error) {
    const auto raw = Base64::Decode(text);
    if (!raw) {
        error = "the encrypted data is not padded standard base64";
        return std::nullopt;
    }
    // The wrapped key is as long as the RSA modulus: 256 bytes for a 2048-bit key.
    const std::size_t rsaBytes = static_cast<std::size_t>(EVP_PKEY_get_size(privateKey));
    // With a 2048-bit key the least size is 1 + 256 + 12 + 16 = 285 bytes, which means an empty
    // ciphertext. This check keeps the cuts below in range and the tag subtraction from wrapping.
    if (raw->size() < 1 + rsaBytes + kNonceBytes + kTagBytes) {
        error = "the encrypted data is too short";
        return std::nullopt;
    }
    if (static_cast<unsigned char>((*raw)[0]) != kVersion) {
        error = "the encrypted data has an unknown version";
        return std::nullopt;
    }
    // The pieces are views into raw, which must stay alive and unchanged while they are used.
    const std::string_view all(*raw);
    const std::string_view wrapped = all.substr(1, rsaBytes);
    const std::string_view nonce = all.substr(1 + rsaBytes, kNonceBytes);
    const std::string_view sealed = all.substr(1 + rsaBytes + kNonceBytes);
    const std::string_view cipherText = sealed.substr(0, sealed.size() - kTagBytes);
    const std::string_view tag = sealed.substr(sealed.size() - kTagBytes);

    PkeyCtx pctx(EVP_PKEY_CTX_new(privateKey, nullptr), &EVP_PKEY_CTX_free);
    // The library wants room for a whole modulus (1024 bytes for 8192-bit keys), whatever the
    // 32 bytes inside.
    std::vector<unsigned char> key(rsaBytes);
    // Holds the buffer's capacity going in and the unwrapped length coming out, which must be
    // exactly 32.
    std::size_t keyLength = key.size();
    // Both digests are set explicitly because OpenSSL's OAEP default is SHA-1, which would not
    // match the wire form.
    if (!pctx || EVP_PKEY_decrypt_init(pctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(pctx.get(), RSA_PKCS1_OAEP_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(pctx.get(), EVP_sha256()) <= 0 || EVP_PKEY_CTX_set_rsa_mgf1_md(pctx.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_decrypt(pctx.get(), key.data(), &keyLength, Bytes(wrapped), wrapped.size()) <= 0 || keyLength != kKeyBytes) {
        OPENSSL_cleanse(key.data(), key.size());
        error = "the key block does not open with this server's key";
        return std::nullopt;
    }

    CipherCtx cctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    std::string plain(cipherText.size(), '\0');
    int written = 0, finalWritten = 0;
    // The order matters: the cipher is chosen first, then the nonce length, then key and nonce.
    // The tag must be set before the final call, which verifies it; until that succeeds the
    // decrypted bytes are unauthenticated and must not be returned.
    const bool ok = cctx && EVP_DecryptInit_ex(cctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) > 0 &&
                    EVP_CIPHER_CTX_ctrl(cctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceBytes), nullptr) > 0 &&
                    EVP_DecryptInit_ex(cctx.get(), nullptr, nullptr, key.data(), Bytes(nonce)) > 0 &&
                    EVP_DecryptUpdate(cctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &written, Bytes(cipherText),
                                      static_cast<int>(cipherText.size())) > 0 &&
                    EVP_CIPHER_CTX_ctrl(cctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), const_cast<unsigned char*>(Bytes(tag))) > 0 &&
                    EVP_DecryptFinal_ex(cctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + written, &finalWritten) > 0;
    // Wiped before the result is looked at, so success and failure both clear the key.
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) {
        error = "the encrypted data fails its integrity check";
        return std::nullopt;
    }
    plain.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(finalWritten));
    return plain;
}

std::string WireCrypto::Sign(EVP_PKEY* privateKey, std::string_view payload) {
    MdCtx md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_PKEY_CTX* pctx = nullptr;  // owned by the digest context
    std::size_t length = 0;
    // The last call here has no output buffer and only asks for the largest signature size.
    if (!md || EVP_DigestSignInit(md.get(), &pctx, EVP_sha256(), nullptr, privateKey) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PSS_PADDING) <= 0 || EVP_PKEY_CTX_set_rsa_mgf1_md(pctx, EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_pss_saltlen(pctx, 32) <= 0 || EVP_DigestSign(md.get(), nullptr, &length, Bytes(payload), payload.size()) <= 0) {
        throw std::runtime_error("signing failed");
    }
    std::string signature(length, '\0');
    if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, Bytes(payload), payload.size()) <= 0) {
        throw std::runtime_error("signing failed");
    }
    // The second call set length to the bytes really written.
    signature.resize(length);
    return Base64::Encode(payload) + "." + Base64::Encode(signature);
}

// An empty expected secret matches nothing, not even an empty given one.
bool WireCrypto::SameSecret(std::string_view expected, std::string_view given) {
    unsigned char a[SHA256_DIGEST_LENGTH], b[SHA256_DIGEST_LENGTH];
    SHA256(Bytes(expected), expected.size(), a);
    SHA256(Bytes(given), given.size(), b);
    return CRYPTO_memcmp(a, b, sizeof a) == 0 && !expected.empty();
}

}  // namespace Devserver
