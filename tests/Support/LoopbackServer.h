#pragma once
// An HTTP server on a free loopback port for tests, serving on its own thread. A test's server
// derives from it, sets its routes on `server_` in its constructor and then calls Listen().

#include <httplib.h>

#include <string>
#include <thread>

namespace CoverunTest {

class LoopbackServer {
public:
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    virtual ~LoopbackServer() { Stop(); }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int Port() const { return port_; }

protected:
    LoopbackServer() = default;
    void Listen() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    // Ends serving; a derived server whose routes read its own members calls it in its destructor.
    void Stop() {
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }

    httplib::Server server_;

private:
    int port_ = 0;
    std::thread thread_;
};

}  // namespace CoverunTest
