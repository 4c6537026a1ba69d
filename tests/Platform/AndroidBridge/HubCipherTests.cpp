// The plug-in's wire forms with real RSA keys made here (2048 bits for speed).
#include <gtest/gtest.h>

#include "Platform/AndroidBridge/Desktop/Base64.h"
#include "Platform/AndroidBridge/Desktop/HubCipher.h"

namespace Platform::AndroidBridge::Desktop {
namespace {

// Making an RSA pair is slow, so it is made once on first use and shared by all the tests.
const HubCipher::KeyPair& Keys() {
    static const HubCipher::KeyPair keys = *HubCipher::GenerateKeyPair(2048);
    return keys;
}
// A second valid pair of the same size, so a refusal comes from the wrong key and not from its
// form.
const HubCipher::KeyPair& OtherKeys() {
    static const HubCipher::KeyPair keys = *HubCipher::GenerateKeyPair(2048);
    return keys;
}

TEST(HubCipherTest, EncryptedBodiesOpenOnlyWithTheMatchingPrivateKey) {
    const std::string body = R"({"ref_code":"R1","action":"cove_run_level_completed","on_fire":false,"multiplier":1})";
    const std::optional<std::string> envelope = HubCipher::Encrypt(body, Keys().publicKeyPem);
    ASSERT_TRUE(envelope);
    const std::string raw = *Base64::Decode(*envelope);
    EXPECT_EQ(static_cast<unsigned char>(raw[0]), HubCipher::ENVELOPE_VERSION);
    // A 2048-bit key gives an RSA block of 256 bytes. The fixed parts add up to 1 + 256 + 12 + 16
    // = 285 bytes, and the ciphertext is as long as the body.
    EXPECT_EQ(raw.size(), 1 + 256 + 12 + body.size() + 16) << "version, RSA block, nonce, ciphertext, tag";
    EXPECT_EQ(raw.find(body), std::string::npos);

    EXPECT_EQ(HubCipher::Decrypt(*envelope, Keys().privateKeyPem), body);
    EXPECT_FALSE(HubCipher::Decrypt(*envelope, OtherKeys().privateKeyPem));
    EXPECT_NE(*HubCipher::Encrypt(body, Keys().publicKeyPem), *envelope) << "a fresh key and nonce every time";

    std::string tampered = raw;
    // The tag is the last 16 bytes, so 20 from the end falls in the ciphertext, four bytes before
    // the tag. One flipped bit there must be enough.
    tampered[tampered.size() - 20] ^= 1;
    EXPECT_FALSE(HubCipher::Decrypt(Base64::Encode(tampered), Keys().privateKeyPem)) << "the tag guards the body";
    // An empty body is a valid message: the result holds an empty string, which differs from the
    // empty optional of a failure.
    EXPECT_EQ(HubCipher::Decrypt(*HubCipher::Encrypt("", Keys().publicKeyPem), Keys().privateKeyPem), "");
}

TEST(HubCipherTest, SignedResponsesVerifyOnlyUnchangedAndWithTheServersKey) {
    const std::string payload = R"({"counter":12})";
    const std::string signedText = *HubCipher::Sign(payload, Keys().privateKeyPem);
    ASSERT_EQ(signedText.substr(0, signedText.find('.')), Base64::Encode(payload));
    EXPECT_EQ(HubCipher::Verify(signedText, Keys().publicKeyPem), payload);
    EXPECT_FALSE(HubCipher::Verify(signedText, OtherKeys().publicKeyPem));

    // A genuine signature behind another payload, so only the signature check itself can refuse
    // it.
    const std::string forged = Base64::Encode(R"({"counter":99})") + signedText.substr(signedText.find('.'));
    // The others break the form: nothing at all, no signature part, a third part, characters
    // outside base64, and a signature cut short.
    for (const std::string& bad : {forged, std::string(), Base64::Encode(payload), signedText + ".x", std::string("@@@.###"),
                                   signedText.substr(0, signedText.size() - 4)}) {
        EXPECT_FALSE(HubCipher::Verify(bad, Keys().publicKeyPem)) << bad;
    }
}

TEST(HubCipherTest, KeyTextsThatAreNotRsaPublicKeysGiveNothing) {
    const std::string small = HubCipher::GenerateKeyPair(1024) ? "unexpected" : "";
    EXPECT_EQ(small, "") << "keys below 2048 bits are not made";
    const std::string pem = Keys().publicKeyPem;
    const std::string truncated = pem.substr(0, pem.size() / 2);
    // The private key is a real key in PEM form but of the wrong kind, and AAAA is good base64
    // that decodes to three zero bytes, not a key.
    for (const std::string& key : {std::string(), std::string("not a key"), Keys().privateKeyPem, truncated,
                                   std::string("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n"),
                                   // An EC key (P-256) in the same PEM form: not RSA.
                                   std::string("-----BEGIN PUBLIC KEY-----\n"
                                               "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEWMGUmEt5jtbW3tFLS9cRlyPQPD0W\n"
                                               "Q3DEBhgZGlKb5MsnHUXpkZkIhHPYvn+wIWEeVfnw5EF1EL1t1oEe2XbQfA==\n"
                                               "-----END PUBLIC KEY-----\n")}) {
        EXPECT_FALSE(HubCipher::IsPublicKeyPem(key)) << key;
        EXPECT_FALSE(HubCipher::Encrypt("{}", key)) << key;
        // The signed text is sound, so the refusal can only come from the key.
        EXPECT_FALSE(HubCipher::Verify(*HubCipher::Sign("x", Keys().privateKeyPem), key)) << key;
    }
    EXPECT_TRUE(HubCipher::IsPublicKeyPem(pem));
}

TEST(HubCipherTest, Base64IsStandardPaddedAndStrict) {
    EXPECT_EQ(Base64::Encode(""), "");
    EXPECT_EQ(Base64::Encode("f"), "Zg==");
    EXPECT_EQ(Base64::Encode("fo"), "Zm8=");
    EXPECT_EQ(Base64::Encode("foo"), "Zm9v");
    // These bytes need both + and /, which sets the standard alphabet apart from the URL-safe one;
    // Zm-v is refused below for the same reason.
    EXPECT_EQ(Base64::Encode("\xfb\xff"), "+/8=");
    EXPECT_EQ(Base64::Decode("Zm9vYg=="), "foob");
    // Zh== would give the same byte as Zg==, but its unused low bits are not zero, so only one
    // spelling of each value is accepted. Missing padding, a line break and text after the padding
    // are refused too.
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zh==", "Zm9v\n", "Zm-v", "Zg==Zg==", "=Zg="}) EXPECT_FALSE(Base64::Decode(bad)) << bad;
}

}  // namespace
}  // namespace Platform::AndroidBridge::Desktop
