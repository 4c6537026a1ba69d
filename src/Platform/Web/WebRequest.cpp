/*
 * Holds a request's state in one shared WebTransfer: the factories allocate it, the setters change
 * it until it is sent, and Send stores the callback in it and hands it to a WebClient. The getters
 * read the answer back out of that same object, so they show InProgress and empty values until the
 * response is filled. A handle without a transfer (default-constructed, moved from or disposed) is
 * legal throughout: setters do nothing and getters return shared empty objects. Dropping the
 * handle goes through Dispose, which aborts a transfer still in flight.
 */
#include "Platform/Web/WebRequest.h"

#include <algorithm>
#include <cctype>

#include "Platform/Engine/Log.h"
#include "Platform/Web/Redactor.h"
#include "Platform/Web/WebClient.h"
#include "Platform/Web/WebTransfer.h"

namespace Platform::Web {

namespace {
// The getters return references, so an empty handle needs an object that outlives the call. Its
// result is InProgress and its status 0.
const WebResponse& EmptyResponse() {
    static const WebResponse empty;
    return empty;
}
const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

// Comparing sizes first keeps std::equal from reading past the end of `b`. The casts matter
// because std::tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::shared_ptr<WebTransfer> MakeTransfer(std::string method, std::string url, std::string body) {
    auto t = std::make_shared<WebTransfer>();
    t->method = std::move(method);
    t->url = std::move(url);
    t->body = std::move(body);
    return t;
}
}  // namespace

std::string WebResponse::Header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        if (SameName(n, name)) return v;
    }
    return {};
}

const char* ToString(WebResult result) {
    switch (result) {
        case WebResult::InProgress: return "InProgress";
        case WebResult::Success: return "Success";
        case WebResult::ConnectionError: return "ConnectionError";
        case WebResult::ProtocolError: return "ProtocolError";
        case WebResult::DataProcessingError: return "DataProcessingError";
    }
    return "Unknown";
}

WebRequest WebRequest::Post(std::string url, std::string body) { return WebRequest(MakeTransfer("POST", std::move(url), std::move(body))); }

WebRequest WebRequest::Get(std::string url) { return WebRequest(MakeTransfer("GET", std::move(url), {})); }

WebRequest WebRequest::GetTexture(std::string url) {
    WebRequest request = Get(std::move(url));
    request.transfer_->wantTexture = true;
    return request;
}

WebRequest::~WebRequest() { Dispose(); }

// Moving empties `other.transfer_`, so the destructor of the moved-from handle finds nothing to
// abort and the request runs on under this one.
WebRequest::WebRequest(WebRequest&& other) noexcept : transfer_(std::move(other.transfer_)) {}

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    // Without this check a self-assignment would abort and drop its own request. For any other
    // source, the request held so far is aborted before the new one is taken over.
    if (this != &other) {
        Dispose();
        transfer_ = std::move(other.transfer_);
    }
    return *this;
}

// A repeated name is matched in any case and keeps its place and first spelling: setting "Accept"
// and then "accept" leaves one "Accept" entry with the second value.
void WebRequest::SetRequestHeader(std::string name, std::string value) {
    if (!transfer_ || transfer_->sent) return;
    for (auto& [n, v] : transfer_->headers) {
        if (SameName(n, name)) {
            v = std::move(value);
            return;
        }
    }
    transfer_->headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total) {
    if (!transfer_ || transfer_->sent) return;
    transfer_->connectTimeout = connect;
    transfer_->totalTimeout = total;
}

void WebRequest::SetMaxResponseBytes(std::size_t bytes) {
    if (transfer_ && !transfer_->sent) transfer_->maxResponseBytes = bytes;
}

void WebRequest::SetMaxTextureSide(int pixels) {
    if (transfer_ && !transfer_->sent) transfer_->maxTextureSide = std::clamp(pixels, 1, Texture2D::MAX_SIDE);
}

// The lower bound is 0 here, not 1 as for the maximum side, because 0 means the picture is not
// halved.
void WebRequest::SetFitTextureSide(int pixels) {
    if (transfer_ && !transfer_->sent) transfer_->fitTextureSide = std::clamp(pixels, 0, Texture2D::MAX_SIDE);
}

WebRequest::Operation WebRequest::SendWebRequest() {
    Send(WebClient::Current());
    // The wait holds its own reference to the transfer, so it can still read `done` after this
    // handle is moved or destroyed. On a second call Send logs and returns, and the operation
    // waits for the request already sent.
    std::shared_ptr<WebTransfer> t = transfer_;
    // An empty request counts as done so a routine awaiting it does not hang.
    return Operation{t, Engine::WaitUntil{[t] { return !t || t->done; }}};
}

void WebRequest::Send(WebClient& client, std::function<void(const WebResponse&)> onDone) {
    if (!transfer_) {
        Engine::Log::Error("[Web] A request without an address cannot be sent");
        return;
    }
    // Returning before `onDone` is assigned keeps a second call from replacing the callback of the
    // first.
    if (transfer_->sent) {
        Engine::Log::Error("[Web] The request to " + Redactor::Address(transfer_->url) + " was already sent");
        return;
    }
    transfer_->onDone = std::move(onDone);
    client.Start(transfer_);
}

bool WebRequest::IsDone() const { return transfer_ && transfer_->done; }
WebResult WebRequest::Result() const { return Response().result; }
long WebRequest::ResponseCode() const { return Response().status; }
const std::string& WebRequest::Text() const { return Response().text; }
const std::string& WebRequest::Error() const { return Response().error; }
std::shared_ptr<const Texture2D> WebRequest::Texture() const { return Response().texture; }
const WebResponse& WebRequest::Response() const { return transfer_ ? transfer_->response : EmptyResponse(); }
const std::string& WebRequest::Method() const { return transfer_ ? transfer_->method : EmptyText(); }
const std::string& WebRequest::Address() const { return transfer_ ? transfer_->url : EmptyText(); }

void WebRequest::Dispose() {
    if (!transfer_) return;
    // Abort takes the transfer by reference, so it has to run before the reset that may free it.
    // After the reset a further Dispose, such as the destructor's, does nothing.
    if (transfer_->client && !transfer_->done) transfer_->client->Abort(*transfer_);
    transfer_.reset();
}

}  // namespace Platform::Web
