// Runs web requests with libcurl's multi interface, entirely on the thread that polls it: the
// world polls its client at the start of every frame, so a frame never waits on the network.
// Finished requests fill their response, go to the journal ("http": method, address without
// secrets, status, milliseconds) and run their callback, all inside Poll.
//
// Each world has one client, created on first use (WebClient::Current()). Tools and tests may
// make their own and poll it themselves.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Engine/WorldSystem.h"

namespace Platform::Engine {
class World;
}

namespace Platform::Web {

struct WebTransfer;
class TextureDecoder;

class WebClient : public Engine::WorldSystem {
public:
    // Opening a connection costs tens of microseconds of system calls; a burst of requests
    // started in one frame is handed to libcurl this many per frame so that frame stays short.
    static constexpr std::size_t MAX_STARTS_PER_POLL = 8;
    // Answers are read at most this much per poll (all of them together): an answer of many
    // megabytes, or ten large icons arriving at once, spread their reading over frames instead
    // of one long one. At 60 frames a second that is still 7.5 MB/s.
    static constexpr std::size_t BODY_BYTES_PER_POLL = 128u << 10;

    WebClient();
    // Registers with `world` and is polled at the start of each of its frames.
    explicit WebClient(Engine::World& world);
    ~WebClient() override;
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // The current world's client.
    static WebClient& Current();

    // Advances every transfer without blocking and finishes those that ended.
    void Poll();
    void OnFrameStart() override { Poll(); }

    // Polls, sleeping in the network wait between polls, until nothing is in flight or
    // `timeout` passed. For tools and tests that have no frame loop; true when idle.
    bool RunUntilIdle(std::chrono::milliseconds timeout);

    std::size_t InFlight() const { return active_.size() + pending_.size() + decoding_.size(); }

    // Why `url` may not be requested (not http(s); plain http to another machine; malformed),
    // or none when it may.
    static std::optional<std::string> RefuseReason(const std::string& url);

    // Used by WebRequest.
    void Start(const std::shared_ptr<WebTransfer>& transfer);
    void Abort(WebTransfer& transfer);
    // Ends every request in flight without calling back, each journaled as aborted (at exit,
    // while the journal still has the game's clock).
    void AbortAll();

private:
    void Refuse(const std::shared_ptr<WebTransfer>& transfer, const std::string& error);
    void Finish(const std::shared_ptr<WebTransfer>& transfer, int curlCode);
    // A request that carries a secret answered with a redirect: asks again when the target has
    // the same origin (true); otherwise logs and fills the failure (false).
    bool FollowWithinOrigin(const std::shared_ptr<WebTransfer>& transfer, long status);
    void Complete(const std::shared_ptr<WebTransfer>& transfer);
    void Release(WebTransfer& transfer);
    void FinishDecoded();

    void* multi_ = nullptr;
    Engine::World* world_ = nullptr;
    std::vector<std::shared_ptr<WebTransfer>> active_;   // sent and not finished (queued_ included)
    std::vector<std::shared_ptr<WebTransfer>> queued_;   // set up, waiting to be handed to libcurl
    std::vector<std::shared_ptr<WebTransfer>> pending_;  // refused before sending; finish at the next poll
    std::vector<std::pair<const WebTransfer*, void*>> headerLists_;  // libcurl header lists by transfer
    std::vector<std::shared_ptr<WebTransfer>> decoding_;  // texture answers on the decoder's worker
    std::unique_ptr<TextureDecoder> decoder_;             // made with the first texture answer
};

}  // namespace Platform::Web
