// How the remote-configuration service gets its document: one fetch of an address, answered
// once. The service picks a transport by the address (a file, or http(s) on the web layer's
// client); tests can supply their own through RemoteConfig::SetTransport.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Platform::Packages {

struct RemoteConfigResponse {
    enum class Outcome {
        Ok,         // `body` is the document
        Failed,     // `error` says why (no connection, HTTP 500, too large, refused address, ...)
        Throttled,  // the server asked us to come back later (HTTP 429)
    };
    Outcome outcome = Outcome::Failed;
    std::string body;
    std::string error;
    std::int64_t retryAfterSeconds = 0;  // Throttled: the server's Retry-After, 0 when it gave none
};

class RemoteConfigTransport {
public:
    using Done = std::function<void(RemoteConfigResponse)>;
    virtual ~RemoteConfigTransport() = default;
    // Must not block the caller; calls `done` exactly once, on any thread. Bodies larger than
    // `maxBytes` are a failure.
    virtual void Fetch(const std::string& address, std::size_t maxBytes, Done done) = 0;
    // Called by the service's Poll on the main thread, every frame; transports that run their
    // work there do it here.
    virtual void Poll() {}
};

}  // namespace Platform::Packages
