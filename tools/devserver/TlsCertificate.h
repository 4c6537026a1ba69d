// The certificate of `--tls`: self-signed, for 127.0.0.1, ::1 and localhost, made on first
// start (and again once it expired) under tls/ of the state directory. The certificate doubles
// as the CA file the game is told to trust ("ca_file"), so verification stays on.
#pragma once

#include <filesystem>
#include <string>

namespace Devserver {

class TlsCertificate {
public:
    struct Files {
        std::filesystem::path certificate;  // PEM, also the CA file
        std::filesystem::path privateKey;   // PEM, mode 0600
    };

    // Loads or makes the files under `stateDir`/tls. Empty `error` on success.
    static Files Ensure(const std::filesystem::path& stateDir, std::string& error);
};

}  // namespace Devserver
