/*
 * Sends the GET through a web client and turns its answer into a RemoteConfigResponse. An entry
 * stays in `fetching_` while it waits, and an empty `done` marks it as answered. Both the
 * request's callback and Poll test that mark before they deliver, so a fetch is not answered
 * twice. Answered entries are erased later, in Fetch or at the end of Poll, not by the request's
 * own callback.
 */
#include "Platform/Packages/RemoteConfigHttpTransport.h"

#include <algorithm>
#include <chrono>

#include "Platform/Engine/World.h"
#include "Platform/Web/WebClient.h"
#include "Platform/Web/WebRequest.h"

namespace Platform::Packages {

namespace {

constexpr std::int64_t MAX_RETRY_AFTER_SECONDS = 86400;

// Only the delay-seconds form; an HTTP date falls back to the service's default.
std::int64_t RetryAfterSeconds(const std::string& value) {
    std::int64_t seconds = 0;
    bool any = false;
    for (char c : value) {
        if (c < '0' || c > '9') break;
        // Clamping at each digit keeps the product far from overflow however long the header is:
        // "120" gives 120, "99999999" stays at 86400.
        seconds = std::min(seconds * 10 + (c - '0'), MAX_RETRY_AFTER_SECONDS);
        any = true;
    }
    return any ? seconds : 0;
}

}  // namespace

struct RemoteConfigHttpTransport::Fetching {
    Web::WebRequest request;
    Done done;
};

RemoteConfigHttpTransport::RemoteConfigHttpTransport() = default;

RemoteConfigHttpTransport::RemoteConfigHttpTransport(Options options) : options_(options) {}

RemoteConfigHttpTransport::~RemoteConfigHttpTransport() {
    // Requests in flight are aborted before the client they run on goes.
    fetching_.clear();
}

RemoteConfigResponse RemoteConfigHttpTransport::Read(Web::WebResponse response) {
    RemoteConfigResponse r;
    // Tested first, so a 429 is reported as throttled whatever Succeeded() says about it.
    if (response.status == 429) {
        r.outcome = RemoteConfigResponse::Outcome::Throttled;
        r.retryAfterSeconds = RetryAfterSeconds(response.Header("Retry-After"));
        r.error = "HTTP 429";
    } else if (!response.Succeeded()) {
        r.error = std::move(response.error);
    } else if (response.status < 200 || response.status >= 300) {
        r.error = "HTTP " + std::to_string(response.status);
    } else {
        r.outcome = RemoteConfigResponse::Outcome::Ok;
        r.body = std::move(response.text);
    }
    return r;
}

void RemoteConfigHttpTransport::Fetch(const std::string& address, std::size_t maxBytes, Done done) {
    std::erase_if(fetching_, [](const std::shared_ptr<Fetching>& f) { return !f->done; });
    Web::WebClient* client = nullptr;
    if (Engine::World::CurrentOrNull()) {
        client = &Web::WebClient::Current();
    } else {
        // Made on first need and then kept, since later fetches outside a world share it and Poll
        // drives it.
        if (!own_) own_ = std::make_unique<Web::WebClient>();
        client = own_.get();
    }
    auto fetching = std::make_shared<Fetching>(Fetching{Web::WebRequest::Get(address), std::move(done)});
    fetching->request.SetTimeouts(std::chrono::seconds(options_.connectTimeoutSeconds), std::chrono::seconds(options_.totalTimeoutSeconds));
    fetching->request.SetMaxResponseBytes(maxBytes);
    fetching_.push_back(fetching);
    // The callback must not own the entry: once the list has dropped it, a late answer finds
    // nothing and is ignored.
    std::weak_ptr<Fetching> weak = fetching;
    fetching->request.Send(*client, [weak](const Web::WebResponse& response) {
        const std::shared_ptr<Fetching> f = weak.lock();
        if (!f || !f->done) return;
        const Done deliver = std::move(f->done);
        // A moved-from std::function has no specified state, so it is emptied explicitly. This
        // happens before the call, so the entry already counts as answered while `deliver` runs.
        f->done = nullptr;
        deliver(Read(response));
    });
}

void RemoteConfigHttpTransport::Poll() {
    // Runs first, so requests that finish on this client can answer through their own callback
    // before the loop looks for unanswered ones.
    if (own_) own_->Poll();
    for (const auto& f : fetching_) {
        // The world that ran it ended mid-fetch: its client released the request without a word.
        if (f->done && f->request.IsDone()) {
            const Done deliver = std::move(f->done);
            f->done = nullptr;
            Web::WebResponse gone = f->request.Response();
            // A more exact error from the client is kept; the general text fills in only where
            // there is none or the response looks like a success.
            if (gone.Succeeded() || gone.error.empty()) gone.error = "the web client shut down";
            gone.result = Web::WebResult::ConnectionError;
            deliver(Read(std::move(gone)));
        }
    }
    std::erase_if(fetching_, [](const std::shared_ptr<Fetching>& f) { return !f->done; });
}

}  // namespace Platform::Packages
