/*
 * Encrypts text to an RSA public key and signs text with an RSA private key, with the matching
 * reverse operations, on OpenSSL's EVP interface. Encrypt wraps a fresh AES key with RSA and
 * encrypts the text under that key; Decrypt takes the same layout apart. Sign and Verify work on
 * the raw payload and use base64 only for transport. Keys are parsed from PEM on each call and
 * nothing is kept between calls. Both directions share SetOaep or SetPss, so their padding
 * parameters cannot drift apart.
 */
#include "Platform/AndroidBridge/Desktop/HubCipher.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <memory>
#include <vector>

#include "Platform/AndroidBridge/Desktop/Base64.h"

namespace Platform::AndroidBridge::Desktop {

namespace {

constexpr std::size_t AES_KEY_BYTES = 32;
constexpr std::size_t NONCE_BYTES = 12;
constexpr std::size_t TAG_BYTES = 16;
constexpr int SALT_BYTES = 32;
// Bounds the text handed to the PEM parser, and with it the cast of the size to int. Private keys
// get four times as much, 65536 bytes.
constexpr std::size_t MAX_PEM_BYTES = 16 * 1024;

struct KeyDeleter {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxDeleter {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BioDeleter {
    void operator()(BIO* b) const { BIO_free(b); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;

// Leaves nothing in the library's thread-local error queue for other code to trip over.
struct ClearErrors {
    // Each public method declares this object first, so it is destroyed last, after the keys and
    // contexts have been freed, and clears errors on every return path.
    ~ClearErrors() { ERR_clear_error(); }
};

// A null key is refused here, so callers can pass the result of a failed parse straight in. The
// type must be plain "RSA": elliptic curve keys and keys restricted to RSA-PSS do not pass.
bool UsableRsa(const EVP_PKEY* key) { return key && EVP_PKEY_is_a(key, "RSA") && EVP_PKEY_get_bits(key) >= HubCipher::MINIMUM_KEY_BITS; }

Key ReadPublicKey(std::string_view pem) {
    // The marker may stand anywhere in the text, but it has to be this one: a certificate or a
    // "BEGIN RSA PUBLIC KEY" block alone is refused.
    if (pem.empty() || pem.size() > MAX_PEM_BYTES || pem.find("-----BEGIN PUBLIC KEY-----") == std::string_view::npos) return nullptr;
    // The BIO reads the caller's memory without copying it, so `pem` must stay valid until parsing
    // is done.
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return nullptr;
    Key key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    return UsableRsa(key.get()) ? std::move(key) : nullptr;
}

Key ReadPrivateKey(std::string_view pem) {
    if (pem.empty() || pem.size() > 4 * MAX_PEM_BYTES) return nullptr;
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return nullptr;
    // No password callback: an encrypted key file must not prompt on a terminal.
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, [](char*, int, int, void*) { return 0; }, nullptr));
    return UsableRsa(key.get()) ? std::move(key) : nullptr;
}

// Call it only after the encrypt or decrypt init, which selects the operation these settings
// belong to. The padding mode goes first because the digest settings apply to OAEP only.
bool SetOaep(EVP_PKEY_CTX* ctx) {
    return EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_OAEP_PADDING) > 0 && EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha256()) > 0 &&
           EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha256()) > 0;
}

// The message digest comes from the DigestSignInit or DigestVerifyInit call that must precede this
// one. A fixed salt length means Verify refuses a signature made with any other length.
bool SetPss(EVP_PKEY_CTX* ctx) {
    return EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PSS_PADDING) > 0 && EVP_PKEY_CTX_set_rsa_pss_saltlen(ctx, SALT_BYTES) > 0 &&
           EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha256()) > 0;
}

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// The private key is written without a passphrase, which is the form ReadPrivateKey can read back.
// Any failure gives an empty string, which GenerateKeyPair checks for.
std::string ToPem(EVP_PKEY* key, bool isPrivate) {
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
    if (!bio) return {};
    const int ok = isPrivate ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                             : PEM_write_bio_PUBKEY(bio.get(), key);
    if (ok != 1) return {};
    char* data = nullptr;
    // `data` points into the BIO's own buffer, so the text is copied before the BIO is freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace

bool HubCipher::IsPublicKeyPem(std::string_view text) {
    ClearErrors clear;
    return ReadPublicKey(text) != nullptr;
}

// The envelope's size follows from the key and the text: with a 2048-bit key and 100 bytes of text
// it is 1 + 256 + 12 + 100 + 16 = 385 bytes, which base64 turns into 516 characters. Key and nonce
// are random for each call, so the same text encrypts differently every time.
std::optional<std::string> HubCipher::Encrypt(std::string_view plainText, std::string_view publicKeyPem) {
    ClearErrors clear;
    Key key = ReadPublicKey(publicKeyPem);
    if (!key) return std::nullopt;

    unsigned char aesKey[AES_KEY_BYTES];
    unsigned char nonce[NONCE_BYTES];
    if (RAND_bytes(aesKey, sizeof aesKey) != 1 || RAND_bytes(nonce, sizeof nonce) != 1) return std::nullopt;
    // Erases the AES key on every return below. OPENSSL_cleanse is used because a plain memset of
    // a dying buffer may be optimised away.
    struct Wipe {
        unsigned char* p;
        std::size_t n;
        ~Wipe() { OPENSSL_cleanse(p, n); }
    } wipe{aesKey, sizeof aesKey};

    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter> pctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    std::size_t wrappedSize = 0;
    // With a null output, EVP_PKEY_encrypt only reports the size needed; the buffer is laid out
    // from that number before the real call below.
    if (!pctx || EVP_PKEY_encrypt_init(pctx.get()) <= 0 || !SetOaep(pctx.get()) ||
        EVP_PKEY_encrypt(pctx.get(), nullptr, &wrappedSize, aesKey, sizeof aesKey) <= 0) {
        return std::nullopt;
    }
    std::string out(1 + wrappedSize + NONCE_BYTES + plainText.size() + TAG_BYTES, '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    p[0] = ENVELOPE_VERSION;
    if (EVP_PKEY_encrypt(pctx.get(), p + 1, &wrappedSize, aesKey, sizeof aesKey) <= 0) return std::nullopt;
    std::copy(nonce, nonce + NONCE_BYTES, p + 1 + wrappedSize);
    unsigned char* cipherText = p + 1 + wrappedSize + NONCE_BYTES;

    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> cctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int total = 0;
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce loaded, since the length must be known before the nonce is read.
    if (!cctx || EVP_EncryptInit_ex(cctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(cctx.get(), EVP_CTRL_GCM_SET_IVLEN, NONCE_BYTES, nullptr) != 1 ||
        EVP_EncryptInit_ex(cctx.get(), nullptr, nullptr, aesKey, nonce) != 1 ||
        EVP_EncryptUpdate(cctx.get(), cipherText, &len, Bytes(plainText), static_cast<int>(plainText.size())) != 1) {
        return std::nullopt;
    }
    total = len;
    if (EVP_EncryptFinal_ex(cctx.get(), cipherText + total, &len) != 1) return std::nullopt;
    total += len;
    // The tag exists only once EncryptFinal has succeeded. It goes directly behind the ciphertext,
    // where Decrypt looks for it.
    if (EVP_CIPHER_CTX_ctrl(cctx.get(), EVP_CTRL_GCM_GET_TAG, TAG_BYTES, cipherText + total) != 1) return std::nullopt;
    out.resize(1 + wrappedSize + NONCE_BYTES + static_cast<std::size_t>(total) + TAG_BYTES);
    return Base64::Encode(out);
}

// Reverses Encrypt. A wrong key, a damaged envelope and an unknown version all give the same empty
// result, so a caller cannot tell them apart.
std::optional<std::string> HubCipher::Decrypt(std::string_view envelope, std::string_view privateKeyPem) {
    ClearErrors clear;
    Key key = ReadPrivateKey(privateKeyPem);
    if (!key) return std::nullopt;
    const std::optional<std::string> raw = Base64::Decode(envelope);
    // The wrapped key is as long as the RSA modulus, so its length is taken from the private key
    // and not stored in the envelope: 256 bytes for 2048 bits.
    const std::size_t wrappedSize = static_cast<std::size_t>(EVP_PKEY_get_size(key.get()));
    // The smallest envelope, for an empty text under a 2048-bit key, is 1 + 256 + 12 + 16 = 285
    // bytes. This check also keeps the subtraction for cipherSize from wrapping around.
    if (!raw || raw->size() < 1 + wrappedSize + NONCE_BYTES + TAG_BYTES || static_cast<unsigned char>((*raw)[0]) != ENVELOPE_VERSION) {
        return std::nullopt;
    }
    const auto* p = Bytes(*raw);
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter> pctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    unsigned char aesKey[512];
    std::size_t aesKeySize = sizeof aesKey;
    if (!pctx || EVP_PKEY_decrypt_init(pctx.get()) <= 0 || !SetOaep(pctx.get()) ||
        EVP_PKEY_decrypt(pctx.get(), aesKey, &aesKeySize, p + 1, wrappedSize) <= 0) {
        return std::nullopt;
    }
    struct Wipe {
        unsigned char* q;
        ~Wipe() { OPENSSL_cleanse(q, 512); }
    } wipe{aesKey};
    if (aesKeySize != AES_KEY_BYTES) return std::nullopt;
    const unsigned char* nonce = p + 1 + wrappedSize;
    const unsigned char* cipherText = nonce + NONCE_BYTES;
    const std::size_t cipherSize = raw->size() - 1 - wrappedSize - NONCE_BYTES - TAG_BYTES;
    // Copied because the control call takes a non-const pointer while `raw` is const.
    std::vector<unsigned char> tag(cipherText + cipherSize, cipherText + cipherSize + TAG_BYTES);

    std::string plain(cipherSize, '\0');
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> cctx(EVP_CIPHER_CTX_new());
    int len = 0;
    if (!cctx || EVP_DecryptInit_ex(cctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(cctx.get(), EVP_CTRL_GCM_SET_IVLEN, NONCE_BYTES, nullptr) != 1 ||
        EVP_DecryptInit_ex(cctx.get(), nullptr, nullptr, aesKey, nonce) != 1 ||
        EVP_DecryptUpdate(cctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, cipherText, static_cast<int>(cipherSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(cctx.get(), EVP_CTRL_GCM_SET_TAG, TAG_BYTES, tag.data()) != 1) {
        return std::nullopt;
    }
    int tail = 0;
    // Final is where the tag is compared. Until it succeeds the decrypted bytes are
    // unauthenticated, so `plain` is not returned before this point.
    if (EVP_DecryptFinal_ex(cctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &tail) != 1) return std::nullopt;
    plain.resize(static_cast<std::size_t>(len) + static_cast<std::size_t>(tail));
    return plain;
}

// The signature covers the payload bytes, not their base64 form. The standard base64 alphabet has
// no dot, so the separator is unambiguous.
std::optional<std::string> HubCipher::Sign(std::string_view payload, std::string_view privateKeyPem) {
    ClearErrors clear;
    Key key = ReadPrivateKey(privateKeyPem);
    if (!key) return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> md(EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr;  // owned by md
    std::size_t size = 0;
    // The first EVP_DigestSign has no output buffer and only asks for the size; the second one
    // signs.
    if (!md || EVP_DigestSignInit(md.get(), &pctx, EVP_sha256(), nullptr, key.get()) != 1 || !SetPss(pctx) ||
        EVP_DigestSign(md.get(), nullptr, &size, Bytes(payload), payload.size()) != 1) {
        return std::nullopt;
    }
    std::string signature(size, '\0');
    if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(signature.data()), &size, Bytes(payload), payload.size()) != 1) {
        return std::nullopt;
    }
    signature.resize(size);
    return Base64::Encode(payload) + "." + Base64::Encode(signature);
}

// Returns the decoded bytes that were actually checked, so a caller should use this result and not
// decode signedText again.
std::optional<std::string> HubCipher::Verify(std::string_view signedText, std::string_view publicKeyPem) {
    ClearErrors clear;
    const std::size_t dot = signedText.find('.');
    // Exactly one dot is allowed; text with a third part is refused and not partly read.
    if (dot == std::string_view::npos || signedText.find('.', dot + 1) != std::string_view::npos) return std::nullopt;
    std::optional<std::string> payload = Base64::Decode(signedText.substr(0, dot));
    const std::optional<std::string> signature = Base64::Decode(signedText.substr(dot + 1));
    if (!payload || !signature || signature->empty()) return std::nullopt;
    Key key = ReadPublicKey(publicKeyPem);
    if (!key) return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> md(EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr;
    if (!md || EVP_DigestVerifyInit(md.get(), &pctx, EVP_sha256(), nullptr, key.get()) != 1 || !SetPss(pctx)) return std::nullopt;
    if (EVP_DigestVerify(md.get(), Bytes(*signature), signature->size(), Bytes(*payload), payload->size()) != 1) return std::nullopt;
    return payload;
}

// A size below the minimum is refused up front, because the other methods would reject the
// resulting keys. Both PEM texts must be written, or no pair is returned.
std::optional<HubCipher::KeyPair> HubCipher::GenerateKeyPair(int bits) {
    ClearErrors clear;
    if (bits < MINIMUM_KEY_BITS) return std::nullopt;
    Key key(EVP_RSA_gen(static_cast<unsigned int>(bits)));
    if (!key) return std::nullopt;
    KeyPair pair{ToPem(key.get(), true), ToPem(key.get(), false)};
    if (pair.privateKeyPem.empty() || pair.publicKeyPem.empty()) return std::nullopt;
    return pair;
}

}  // namespace Platform::AndroidBridge::Desktop
