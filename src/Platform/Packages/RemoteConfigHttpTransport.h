// Fetches the remote-configuration document by HTTP GET on the web layer's client (the current
// world's, polled at the start of every frame; without a world, one of the transport's own that
// Poll drives), so the fetch follows the rules every request does: verified TLS, plain http
// only to this machine, redirects limited, time-outs, the size cap and a bounded read per
// frame, and no secret in any log line. HTTP 429 reads as throttled, with the server's
// Retry-After in seconds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Packages/RemoteConfigTransport.h"
#include "Platform/Web/WebResponse.h"

namespace Platform::Web {
class WebClient;
}

namespace Platform::Packages {

class RemoteConfigHttpTransport final : public RemoteConfigTransport {
public:
    struct Options {
        long connectTimeoutSeconds = 10;
        long totalTimeoutSeconds = 30;
    };

    RemoteConfigHttpTransport();
    explicit RemoteConfigHttpTransport(Options options);
    ~RemoteConfigHttpTransport() override;
    RemoteConfigHttpTransport(const RemoteConfigHttpTransport&) = delete;
    RemoteConfigHttpTransport& operator=(const RemoteConfigHttpTransport&) = delete;

    void Fetch(const std::string& address, std::size_t maxBytes, Done done) override;
    // Polls the transport's own client (fetches made without a world) and answers, as failed,
    // a fetch whose client shut down before it finished, so `done` still runs once.
    void Poll() override;

    // What a finished GET of the document came to.
    static RemoteConfigResponse Read(Web::WebResponse response);

private:
    struct Fetching;
    Options options_;
    std::unique_ptr<Web::WebClient> own_;
    std::vector<std::shared_ptr<Fetching>> fetching_;
};

}  // namespace Platform::Packages
