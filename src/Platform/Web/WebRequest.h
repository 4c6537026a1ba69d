// One HTTP request: a POST with a raw body and headers, a GET, or a GET of a picture into a
// texture. The response body is buffered in memory.
//
//     Routine Send() {
//         WebRequest request = WebRequest::Post(url, json);
//         request.SetRequestHeader("Content-Type", "application/json");
//         co_await request.SendWebRequest();        // the frame loop keeps running meanwhile
//         if (request.Result() == WebResult::Success) Use(request.Text());
//     }                                             // the request is released here
//
// Transfers run inside the world's WebClient (libcurl, driven at the start of each frame), so
// no frame waits on the network. Rules that hold for every request: TLS peers are always
// verified (against the build setting "ca_file" when it is set, else the system's CAs); plain
// http is refused except to a loopback address; connect and total time-outs apply; a response
// larger than the cap ends the request as DataProcessingError; at most 3 redirects, https only;
// a request that carries a secret (a token header, a secret in the query) follows same-origin
// redirects only (scheme, host and port), and any other ends it as a ConnectionError with a
// warning that names no secret. Answers are read a bounded amount per frame (see WebClient).
//
// Dropping the handle (destruction, Dispose, or a stopped routine) of a request in flight
// aborts it: no callback runs and nothing more is read.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Engine/Routine.h"
#include "Platform/Web/WebResponse.h"

namespace Platform::Web {

struct WebTransfer;
class WebClient;

class WebRequest {
public:
    // co_await it in a routine to resume once the request finished.
    struct Operation {
        std::shared_ptr<WebTransfer> transfer;
        Engine::WaitUntil wait;
        bool await_ready() const { return wait.await_ready(); }
        void await_suspend(std::coroutine_handle<> h) const { wait.await_suspend(h); }
        void await_resume() const noexcept {}
    };

    WebRequest() = default;
    static WebRequest Post(std::string url, std::string body);
    static WebRequest Get(std::string url);
    // On success Texture() holds the decoded picture; bytes that are not one give
    // DataProcessingError. The picture is decoded on a worker thread and the request finishes
    // at a later poll, so no frame pays for decoding.
    static WebRequest GetTexture(std::string url);

    ~WebRequest();
    WebRequest(WebRequest&& other) noexcept;
    WebRequest& operator=(WebRequest&& other) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Before sending. A header set twice keeps the last value.
    void SetRequestHeader(std::string name, std::string value);
    void SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total);
    void SetMaxResponseBytes(std::size_t bytes);
    // Texture requests: pictures larger than this on a side are refused (DataProcessingError).
    void SetMaxTextureSide(int pixels);
    // Texture requests: a larger picture is halved (off the main thread) until it fits; the
    // size it is shown at needs no more, and a smaller texture is cheaper to upload and draw.
    void SetFitTextureSide(int pixels);

    // Sends on the current world's client; await the result.
    Operation SendWebRequest();
    // Sends on `client`; `onDone` (may be empty) runs once on the thread that polls the client,
    // when the request finishes. A request is sent at most once; later calls are logged and
    // ignored.
    void Send(WebClient& client, std::function<void(const WebResponse&)> onDone = nullptr);

    bool Valid() const { return static_cast<bool>(transfer_); }
    bool IsDone() const;
    WebResult Result() const;
    long ResponseCode() const;
    const std::string& Text() const;
    const std::string& Error() const;
    std::shared_ptr<const Texture2D> Texture() const;
    const WebResponse& Response() const;
    const std::string& Method() const;
    const std::string& Address() const;

    // Aborts the transfer when it is in flight and releases everything.
    void Dispose();

private:
    explicit WebRequest(std::shared_ptr<WebTransfer> transfer) : transfer_(std::move(transfer)) {}
    std::shared_ptr<WebTransfer> transfer_;
};

}  // namespace Platform::Web
