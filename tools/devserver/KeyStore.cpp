/*
 * Keeps two RSA key pairs and a set of secrets in a state directory and makes whatever is absent.
 * Open does the work in order: it creates the directories, loads or generates the private keys,
 * derives the public PEM texts from them, and then reads or remakes the secrets. It reports most
 * failures as a text and returns an empty one on success. A failed Open can leave the members
 * partly filled, so keys and secrets are ready for use only after it succeeds.
 */
#include "devserver/KeyStore.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>

#include "devserver/PrivateFile.h"

namespace Devserver {

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty string; Open notices when the content fails to parse.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    // Copies the text, because `data` points into the BIO's own memory and dies with it.
    return std::string(data, static_cast<std::size_t>(n));
}

// Returns null on failure; otherwise the caller owns the key and must free it.
EVP_PKEY* Generate(int bits) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr);
    EVP_PKEY* key = nullptr;
    if (ctx && EVP_PKEY_keygen_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, bits) > 0) EVP_PKEY_keygen(ctx, &key);
    EVP_PKEY_CTX_free(ctx);
    return key;
}

// Unbiased random characters from `alphabet`.
std::string RandomText(std::string_view alphabet, std::size_t count) {
    std::string out;
    // The largest multiple of the alphabet's size that fits in 256. For 62 characters it is 248;
    // bytes 248 to 255 are thrown away, since they would make the first eight characters more
    // likely than the rest. The alphabet must have 1 to 256 characters.
    const unsigned limit = 256 - 256 % static_cast<unsigned>(alphabet.size());
    while (out.size() < count) {
        unsigned char b[64];
        // This failure leaves MakeSecrets and Open as an exception, not as a returned text.
        if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("the random generator failed");
        for (unsigned char c : b) {
            if (c < limit && out.size() < count) out += alphabet[c % alphabet.size()];
        }
    }
    return out;
}

constexpr std::string_view kHex = "0123456789abcdef";

bool IsForm(const std::string& s, std::size_t length, std::string_view alphabet) {
    if (s.size() != length) return false;
    for (char c : s) {
        if (alphabet.find(c) == std::string_view::npos) return false;
    }
    return true;
}

// Checks the shape alone: lengths, separators and alphabets. It must accept whatever MakeSecrets
// builds, or each start would replace the secrets, so change the two together.
bool ValidSecrets(const KeyStore::Secrets& s) {
    const std::string& t = s.apiToken;
    // The size test comes first so that the indexes and substrings after it stay in range.
    const bool token = t.size() == 36 && t[8] == '-' && t[13] == '-' && t[18] == '-' && t[23] == '-' &&
                       IsForm(t.substr(0, 8) + t.substr(9, 4) + t.substr(14, 4) + t.substr(19, 4) + t.substr(24), 32, kHex);
    const bool secret = IsForm(s.apiSecret, 22, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    const std::string& a = s.firebaseAppId;
    // 45 is 2 for "1:", 12 digits, 9 for ":android:" and 22 hex digits.
    const bool app = a.size() == 45 && a.starts_with("1:") && IsForm(a.substr(2, 12), 12, "0123456789") && a.substr(14, 9) == ":android:" &&
                     IsForm(a.substr(23), 22, kHex);
    return token && secret && app;
}

}  // namespace

KeyStore::KeyStore() : client_(nullptr, &EVP_PKEY_free), server_(nullptr, &EVP_PKEY_free) {}
KeyStore::~KeyStore() = default;

std::string KeyStore::PublicPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    std::string pem = BioText(bio);
    BIO_free(bio);
    return pem;
}

std::string KeyStore::PrivatePem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    // No cipher and no passphrase: the PEM is plain text, so the file mode given in Open is what
    // keeps other users from reading it.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::string pem = BioText(bio);
    BIO_free(bio);
    return pem;
}

KeyStore::Secrets KeyStore::MakeSecrets() {
    Secrets s;
    std::string hex = RandomText(kHex, 32);
    hex[12] = '4';                                  // version 4
    // The remainder picks one of "89ab". For example '7' has the code 55, 55 % 4 is 3, and
    // kHex[11] is 'b'.
    hex[16] = kHex[8 + (hex[16] % 4)];              // variant 10xx
    s.apiToken = hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" + hex.substr(20);
    s.apiSecret = RandomText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 22);
    s.firebaseAppId = "1:" + RandomText("0123456789", 12) + ":android:" + RandomText(kHex, 22);
    return s;
}

std::string KeyStore::Open(const fs::path& stateDir, int keyBits, const Say& say) {
    const fs::path keys = stateDir / "keys";
    if (std::string e = PrivateFile::MakeDirectory(stateDir); !e.empty()) return e;
    if (std::string e = PrivateFile::MakeDirectory(keys); !e.empty()) return e;

    // Ties each file name to the members it fills, so both pairs go through the same code.
    struct Slot {
        const char* name;
        Key* key;
        std::string* publicPem;
    } slots[] = {{"client", &client_, &clientPublicPem_}, {"server", &server_, &serverPublicPem_}};

    std::vector<Slot*> missing;
    for (Slot& slot : slots) {
        const fs::path privatePath = keys / (std::string(slot.name) + "_private.pem");
        // The private file alone decides whether a pair exists. `keyBits` matters only for new
        // pairs; a loaded key keeps its size.
        if (!fs::exists(privatePath)) {
            missing.push_back(&slot);
            continue;
        }
        const int mode = PrivateFile::Mode(privatePath);
        // 077 covers all permission bits of group and others. A negative mode skips the check.
        if (mode >= 0 && (mode & 077) != 0) {
            say("Narrowing the permissions of " + privatePath.string() + " to 0600");
            fs::permissions(privatePath, fs::perms::owner_read | fs::perms::owner_write);
        }
        const std::string pem = ReadAll(privatePath);
        BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
        EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        // An unusable file ends Open with an error and is not overwritten. EVP_PKEY_free accepts
        // null, so one branch serves both cases.
        if (!key || EVP_PKEY_base_id(key) != EVP_PKEY_RSA) {
            EVP_PKEY_free(key);
            return privatePath.string() + " is not an RSA private key; move it away to make a new one";
        }
        slot.key->reset(key);
    }
    if (!missing.empty()) {
        say("Generating " + std::to_string(missing.size()) + " RSA key pair" + (missing.size() > 1 ? "s" : "") + " of " + std::to_string(keyBits) +
            " bits for the hub backend" + (keyBits >= 4096 ? "; this takes tens of seconds..." : "..."));
        std::vector<std::future<EVP_PKEY*>> jobs;
        // Each key is generated on its own thread, so two pairs take about as long as the slower
        // one when cores are free.
        for (std::size_t i = 0; i < missing.size(); ++i) jobs.push_back(std::async(std::launch::async, Generate, keyBits));
        for (std::size_t i = 0; i < missing.size(); ++i) {
            EVP_PKEY* key = jobs[i].get();
            if (!key) return "RSA key generation failed";
            // The slot takes ownership before the files are written, so an early return below does
            // not leak this key.
            missing[i]->key->reset(key);
            const fs::path privatePath = keys / (std::string(missing[i]->name) + "_private.pem");
            if (std::string e = PrivateFile::Write(privatePath, PrivatePem(key), 0600); !e.empty()) return e;
            if (std::string e = PrivateFile::Write(keys / (std::string(missing[i]->name) + "_public.pem"), PublicPem(key), 0644); !e.empty()) return e;
        }
        say("Key pairs written to " + keys.string());
    }
    // Both slots hold a key by now. The text comes from the private key and not from the
    // _public.pem file, so an edited or deleted public file has no effect here.
    for (Slot& slot : slots) *slot.publicPem = PublicPem(slot.key->get());

    const fs::path secretsPath = stateDir / "secrets.json";
    bool haveSecrets = false;
    if (fs::exists(secretsPath)) {
        // The last argument turns exceptions off: bad JSON gives a discarded value, which is not
        // an object, and leads to new secrets.
        const auto j = nlohmann::json::parse(ReadAll(secretsPath), nullptr, false);
        if (j.is_object()) {
            // An absent field becomes an empty string, which ValidSecrets refuses by its length.
            secrets_.apiToken = j.value("api_token", "");
            secrets_.apiSecret = j.value("api_secret", "");
            secrets_.firebaseAppId = j.value("firebase_app_id", "");
            haveSecrets = ValidSecrets(secrets_);
        }
        if (!haveSecrets) say(secretsPath.string() + " is unreadable or incomplete; making new secrets");
    }
    if (!haveSecrets) {
        // All three are replaced together, even when only one was malformed.
        secrets_ = MakeSecrets();
        const nlohmann::ordered_json j = {
            {"api_token", secrets_.apiToken}, {"api_secret", secrets_.apiSecret}, {"firebase_app_id", secrets_.firebaseAppId}};
        if (std::string e = PrivateFile::Write(secretsPath, j.dump(2) + "\n", 0600); !e.empty()) return e;
    }
    return {};
}

}  // namespace Devserver
