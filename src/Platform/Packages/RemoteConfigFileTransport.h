// Fetches the remote-configuration document from a file: "file:///abs/path" or a plain path.
// The read happens on a worker thread, so a slow disk never holds up a frame.
#pragma once

#include "Platform/Packages/RemoteConfigTransport.h"

namespace Platform::Packages {

class RemoteConfigFileTransport final : public RemoteConfigTransport {
public:
    void Fetch(const std::string& address, std::size_t maxBytes, Done done) override;

    // The read itself, on the calling thread.
    static RemoteConfigResponse Read(const std::string& address, std::size_t maxBytes);
};

}  // namespace Platform::Packages
