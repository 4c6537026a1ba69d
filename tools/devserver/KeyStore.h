// The server's key material, kept in its state directory:
//   keys/client_private.pem  keys/client_public.pem   the game encrypts requests for this pair
//   keys/server_private.pem  keys/server_public.pem   the server signs its answers with this pair
//   secrets.json                                       API token, API secret, analytics app id
// Missing pieces are made on first start (RSA generation of 8192-bit keys takes tens of
// seconds); private files get mode 0600 in a 0700 directory. Nothing here is built in.
#pragma once

#include <openssl/evp.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Devserver {

class KeyStore {
public:
    struct Secrets {
        std::string apiToken;       // 36 characters, UUID form, lower-case hex
        std::string apiSecret;      // 22 letters and digits
        std::string firebaseAppId;  // "1:" 12 digits ":android:" 22 lower-case hex digits
    };
    using Say = std::function<void(const std::string&)>;

    KeyStore();
    ~KeyStore();
    KeyStore(const KeyStore&) = delete;
    KeyStore& operator=(const KeyStore&) = delete;

    // Loads the material under `stateDir`, making what is missing with `keyBits`-bit keys.
    // `say` hears progress worth telling a person (key generation). Empty on success.
    std::string Open(const std::filesystem::path& stateDir, int keyBits, const Say& say);

    EVP_PKEY* ClientPrivate() const { return client_.get(); }
    EVP_PKEY* ServerPrivate() const { return server_.get(); }
    const std::string& ClientPublicPem() const { return clientPublicPem_; }
    const std::string& ServerPublicPem() const { return serverPublicPem_; }
    const Secrets& GetSecrets() const { return secrets_; }

    static std::string PublicPem(EVP_PKEY* key);
    static std::string PrivatePem(EVP_PKEY* key);
    // Fresh random values of the three forms.
    static Secrets MakeSecrets();

private:
    using Key = std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)>;
    Key client_;
    Key server_;
    std::string clientPublicPem_;
    std::string serverPublicPem_;
    Secrets secrets_;
};

}  // namespace Devserver
