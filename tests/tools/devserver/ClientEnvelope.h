// The game's side of the backend wire forms, written here straight on OpenSSL and apart from
// the server's code, so a test that passes shows the two ends agree on the bytes:
//   Seal:   base64( 0x01 || RSA-OAEP-SHA256(AES key) || nonce(12) || AES-256-GCM(text) || tag(16) )
//   Verify: "base64(payload).base64(RSA-PSS-SHA256 signature, salt 32)" -> payload
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace ClientEnvelope {

inline std::string B64(const std::string& bytes) {
    // EVP_EncodeBlock ends its text with a NUL, hence the extra byte, which the resize drops
    // again. Four input bytes reserve 9 and return 8.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

inline std::optional<std::string> Unb64(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as decoded zero bytes, so they are taken off here: "QQ=="
    // gives n = 3 and pad = 2, leaving one byte.
    std::size_t pad = 0;
    if (!text.empty() && text.back() == '=') ++pad;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++pad;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

// The caller owns the returned key and must release it with EVP_PKEY_free. The BIO reads the PEM
// text in place, so it is freed while that text is still alive. Text that does not parse throws.
inline EVP_PKEY* PublicKey(const std::string& pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key) throw std::runtime_error("not a public key");
    return key;
}

// Draws a new AES key and nonce on each call, so sealing the same text twice gives different
// output.
inline std::string Seal(const std::string& publicPem, const std::string& plain) {
    EVP_PKEY* key = PublicKey(publicPem);
    unsigned char aes[32], nonce[12], tag[16];
    RAND_bytes(aes, sizeof aes);
    RAND_bytes(nonce, sizeof nonce);

    EVP_PKEY_CTX* pctx = EVP_PKEY_CTX_new(key, nullptr);
    EVP_PKEY_encrypt_init(pctx);
    EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_OAEP_PADDING);
    EVP_PKEY_CTX_set_rsa_oaep_md(pctx, EVP_sha256());
    // The OAEP digest and the MGF1 digest are separate settings, and the opening side must use the
    // same pair or unwrapping fails.
    EVP_PKEY_CTX_set_rsa_mgf1_md(pctx, EVP_sha256());
    std::size_t wrappedLength = 0;
    // With a null output this call only reports the size needed, 256 bytes for a 2048-bit key. The
    // second call does the encryption and stores the actual length.
    EVP_PKEY_encrypt(pctx, nullptr, &wrappedLength, aes, sizeof aes);
    std::string wrapped(wrappedLength, '\0');
    EVP_PKEY_encrypt(pctx, reinterpret_cast<unsigned char*>(wrapped.data()), &wrappedLength, aes, sizeof aes);
    wrapped.resize(wrappedLength);
    EVP_PKEY_CTX_free(pctx);
    EVP_PKEY_free(key);

    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    std::string cipherText(plain.size(), '\0');
    int n = 0, f = 0;
    // The cipher is chosen first without key or nonce, because the nonce length has to be set
    // before the nonce itself is given.
    EVP_EncryptInit_ex(c, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr);
    EVP_EncryptInit_ex(c, nullptr, nullptr, aes, nonce);
    EVP_EncryptUpdate(c, reinterpret_cast<unsigned char*>(cipherText.data()), &n, reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
    // GCM adds no padding, so the ciphertext is as long as the text and this call writes no bytes.
    // It completes the tag, which can be fetched only afterwards.
    EVP_EncryptFinal_ex(c, reinterpret_cast<unsigned char*>(cipherText.data()) + n, &f);
    EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, 16, tag);
    EVP_CIPHER_CTX_free(c);

    // No lengths are stored, so the opener must know the wrapped key's size from its own RSA key.
    // At 2048 bits the raw form is 1 + 256 + 12 + 16 = 285 bytes plus the text.
    std::string raw(1, '\x01');
    raw += wrapped;
    raw.append(reinterpret_cast<const char*>(nonce), sizeof nonce);
    raw += cipherText;
    raw.append(reinterpret_cast<const char*>(tag), sizeof tag);
    return B64(raw);
}

// The payload of a signed response text, or none when it does not verify with `publicPem`.
inline std::optional<std::string> Verify(const std::string& publicPem, const std::string& signedText) {
    // A dot is not in the base64 alphabet, so the first one marks the border between payload and
    // signature.
    const auto dot = signedText.find('.');
    if (dot == std::string::npos) return std::nullopt;
    const auto payload = Unb64(signedText.substr(0, dot));
    const auto signature = Unb64(signedText.substr(dot + 1));
    if (!payload || !signature) return std::nullopt;
    EVP_PKEY* key = PublicKey(publicPem);
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    EVP_PKEY_CTX* pctx = nullptr;
    // The digest context owns pctx, so it is not freed separately. The padding must be set to PSS
    // before the salt length, which applies to that mode.
    EVP_DigestVerifyInit(md, &pctx, EVP_sha256(), nullptr, key);
    EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PSS_PADDING);
    EVP_PKEY_CTX_set_rsa_mgf1_md(pctx, EVP_sha256());
    EVP_PKEY_CTX_set_rsa_pss_saltlen(pctx, 32);
    // The signature covers the decoded payload bytes, not their base64 text. Only a result of 1
    // means a match; 0 and negative values both end as no payload.
    const int ok = EVP_DigestVerify(md, reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                                    reinterpret_cast<const unsigned char*>(payload->data()), payload->size());
    EVP_MD_CTX_free(md);
    EVP_PKEY_free(key);
    if (ok != 1) return std::nullopt;
    return payload;
}

}  // namespace ClientEnvelope
