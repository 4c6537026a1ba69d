// The game ends while its remote-configuration fetch is still connecting: it must exit cleanly,
// not tear curl and its TLS library down under the fetch's thread.
#include <arpa/inet.h>
#include "Support/TestPaths.h"
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Application/ChildProcess.h"

namespace {

using Platform::Application::ChildProcess;

namespace fs = std::filesystem;

// Accepts connections and never answers: a TLS handshake that never completes.
class SilentPeer {
public:
    // The zeroed address leaves the port at 0, so the system picks a free one and getsockname
    // reads it back. Listening starts before the accepting thread does, so Port() can be used as
    // soon as the constructor returns.
    SilentPeer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 16);
        socklen_t n = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                const int c = accept(fd_, nullptr, nullptr);
                // Kept open on purpose: closing the connection would end the handshake with an
                // error, and the fetch would no longer be waiting when the game exits.
                if (c >= 0) held_.push_back(c);
            }
        });
    }
    // The flag is set before the shutdown, so an accept that wakes up finds it set and leaves the
    // loop. held_ has no lock: it is read here only after the join, when the accepting thread can
    // no longer add to it.
    ~SilentPeer() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
        for (int c : held_) close(c);
    }
    int Port() const { return port_; }

private:
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::vector<int> held_;
    std::thread thread_;
};

TEST(ExitDuringFetch, TheGameEndsCleanlyWhileTheFetchIsStillConnecting) {
    SilentPeer peer;
    const fs::path dir = fs::temp_directory_path() / ("coverun-exit-fetch-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path overlay = dir / "overlay.json";
    std::ofstream(overlay) << R"({"remote_config_url":"https://127.0.0.1:)" << peer.Port() << R"(/config"})";
    // Whether exit and fetch collide depends on timing, so the run is repeated.
    for (int run = 0; run < 3; ++run) {
        ChildProcess::Options game;
        game.argv = {std::string(COVERUN_BINARY_DIR) + "/coverun", "--headless", "--seconds", "0.1", "--data-dir", (dir / "data").string(),
                     "--settings", overlay.string()};
        game.out.stream = ChildProcess::Stream::Null;
        game.err.stream = ChildProcess::Stream::Null;
        game.timeLimitSeconds = 120;
        const ChildProcess::Result r = ChildProcess::Run(game);
        EXPECT_TRUE(r.Succeeded()) << "run " << run << ": " << r.Describe();
    }
    fs::remove_all(dir);
}

}  // namespace
