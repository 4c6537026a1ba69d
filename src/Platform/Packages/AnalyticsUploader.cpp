/*
 * Decides on each tick whether a batch of unsent events is due, posts it, and settles the log when
 * the answer comes. One request is out at a time. A batch is remembered by the id of its last
 * event, and Finished marks the log as uploaded up to that event. A failure leaves the log alone
 * and moves the next attempt back.
 */
#include "Platform/Packages/AnalyticsUploader.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Platform/Engine/Log.h"
#include "Platform/Json/JsonRecord.h"
#include "Platform/Packages/AnalyticsEventLog.h"
#include "Platform/Web/WebClient.h"

namespace Platform::Packages {

using Engine::Log;

AnalyticsUploader::AnalyticsUploader(AnalyticsEventLog& log, Web::WebClient& client) : log_(log), client_(client) {}

void AnalyticsUploader::Tick(Clock::time_point now, const std::string& collectorUrl, const std::string& appInstanceId, const std::string& appId) {
    if (collectorUrl.empty() || appInstanceId.empty() || Busy()) return;
    const auto& unsent = log_.Unsent();
    if (unsent.empty()) {
        waiting_ = false;
        return;
    }
    // The wait counts from the first tick that sees unsent events, not from their own times. With
    // the default delay, 3 events first seen at second 10 leave at second 15, while 100 leave at
    // once.
    if (!waiting_) {
        waiting_ = true;
        waitingSince_ = now;
    }
    if (unsent.size() < BATCH_SIZE && now - waitingSince_ < flushDelay_) return;
    // The retry pause holds back full batches too.
    if (now < retryAt_) return;

    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    const std::size_t count = std::min(BATCH_SIZE, unsent.size());
    for (std::size_t i = 0; i < count; ++i) events.push_back(unsent[i].ToJson());
    const std::string lastId = unsent[count - 1].id;
    const nlohmann::ordered_json body = {{"app_id", appId}, {"app_instance_id", appInstanceId}, {"events", std::move(events)}};

    request_ = Web::WebRequest::Post(collectorUrl, Platform::Json::DumpCompact(body));
    request_.SetRequestHeader("Content-Type", "application/json");
    request_.Send(client_, [this, lastId, count, now](const Web::WebResponse& r) { Finished(r, lastId, count, now); });
}

bool AnalyticsUploader::Acknowledges(const std::string& body, std::size_t count) {
    // With exceptions off, bad JSON gives a discarded value, which is not an object and so
    // acknowledges nothing.
    const auto answer = nlohmann::json::parse(body, nullptr, false);
    if (!answer.is_object()) return false;
    const auto number = [&](const char* key) -> std::int64_t {
        const auto it = answer.find(key);
        return it != answer.end() && it->is_number_integer() && it->get<std::int64_t>() >= 0 ? it->get<std::int64_t>() : -1;
    };
    const std::int64_t accepted = number("accepted"), duplicates = number("duplicates");
    // For a batch of 3, accepted 2 and duplicates 1 pass, but 2 and 0 do not. A missing, negative
    // or non-integer count arrives here as -1 and fails.
    return accepted >= 0 && duplicates >= 0 && accepted + duplicates == static_cast<std::int64_t>(count);
}

void AnalyticsUploader::Finished(const Web::WebResponse& r, const std::string& lastId, std::size_t count, Clock::time_point sentAt) {
    const bool refused = r.result == Web::WebResult::ProtocolError && r.status >= 400 && r.status < 500 && r.status != 408 && r.status != 429;
    // A 2xx whose body does not account for every event sent (empty, garbage, a proxy's page)
    // acknowledges nothing: the batch is offered again and the collector drops the repeats.
    const bool acknowledged = r.Succeeded() && Acknowledges(r.text, count);
    // A refused batch is marked as uploaded as well; left in the log it would block the events
    // behind it.
    if (acknowledged || refused) {
        if (refused) {
            Log::Error("[Analytics] The collector refused " + std::to_string(count) + " event(s) (" + r.error + "); they are dropped");
        } else {
            ++batchesSent_;
        }
        failures_ = 0;
        waiting_ = false;
        // By id: the log may have renumbered or dropped events while the batch was away.
        const auto lastSeq = log_.SeqOf(lastId);
        if (!lastSeq) return;
        if (std::string e = log_.MarkUploaded(*lastSeq); !e.empty()) {
            Log::Warning("[Analytics] Cannot store the upload progress (" + e + "); the events will be offered again");
            // Without this pause the same events could be sent again on the next tick that finds
            // them due.
            retryAt_ = Clock::now() + std::chrono::seconds(30);
        }
        return;
    }
    ++failures_;
    // Failure 1 waits 2 s, failure 2 waits 4 s, failure 8 waits 256 s, and from failure 9 the 512
    // is cut to 300. Limiting the shift to 8 keeps it from overflowing.
    const int seconds = std::min(300, 2 << std::min(failures_ - 1, 8));
    retryAt_ = std::max(sentAt, Clock::now()) + std::chrono::seconds(seconds);
    const std::string why = r.Succeeded() ? "status " + std::to_string(r.status) + " without an acknowledgement of them" : r.error;
    Log::Warning("[Analytics] Uploading " + std::to_string(count) + " event(s) failed (" + why + "); retrying in " + std::to_string(seconds) + " s");
}

}  // namespace Platform::Packages
