// Fetches the remote-configuration document by HTTP GET with libcurl's easy interface on a
// worker thread. TLS is always verified (against the build's "ca_file" when set); plain http
// is refused except to a loopback address; redirects at most 3, to https only; connect and
// total timeouts; the body is capped while it arrives. HTTP 429 reads as throttled, with the
// server's Retry-After in seconds.
#pragma once

#include <optional>
#include <string>

#include "Platform/Packages/RemoteConfigTransport.h"

namespace Platform::Packages {

class RemoteConfigHttpTransport final : public RemoteConfigTransport {
public:
    struct Options {
        long connectTimeoutSeconds = 10;
        long totalTimeoutSeconds = 30;
        std::string caFile;  // empty: the system's certificates
    };

    RemoteConfigHttpTransport();
    explicit RemoteConfigHttpTransport(Options options);

    void Fetch(const std::string& address, std::size_t maxBytes, Done done) override;

    // The transfer itself, on the calling thread.
    RemoteConfigResponse Get(const std::string& address, std::size_t maxBytes) const;

    // Why `address` may not be fetched, or none when it may.
    static std::optional<std::string> RefuseReason(const std::string& address);

private:
    Options options_;
};

}  // namespace Platform::Packages
