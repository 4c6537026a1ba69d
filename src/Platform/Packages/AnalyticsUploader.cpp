#include "Platform/Packages/AnalyticsUploader.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Platform/Engine/Log.h"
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
    if (!waiting_) {
        waiting_ = true;
        waitingSince_ = now;
    }
    if (unsent.size() < kBatchSize && now - waitingSince_ < flushDelay_) return;
    if (now < retryAt_) return;

    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    const std::size_t count = std::min(kBatchSize, unsent.size());
    for (std::size_t i = 0; i < count; ++i) events.push_back(unsent[i].ToJson());
    const std::int64_t lastSeq = unsent[count - 1].seq;
    const nlohmann::ordered_json body = {{"app_id", appId}, {"app_instance_id", appInstanceId}, {"events", std::move(events)}};

    request_ = Web::WebRequest::Post(collectorUrl, body.dump());
    request_.SetRequestHeader("Content-Type", "application/json");
    request_.Send(client_, [this, lastSeq, count, now](const Web::WebResponse& r) { Finished(r, lastSeq, count, now); });
}

void AnalyticsUploader::Finished(const Web::WebResponse& r, std::int64_t lastSeq, std::size_t count, Clock::time_point sentAt) {
    const bool refused = r.result == Web::WebResult::ProtocolError && r.status >= 400 && r.status < 500 && r.status != 408 && r.status != 429;
    if (r.Succeeded() || refused) {
        if (refused) {
            Log::Error("[Analytics] The collector refused " + std::to_string(count) + " event(s) (" + r.error + "); they are dropped");
        } else {
            ++batchesSent_;
        }
        failures_ = 0;
        waiting_ = false;
        if (std::string e = log_.MarkUploaded(lastSeq); !e.empty()) {
            Log::Warning("[Analytics] Cannot store the upload progress (" + e + "); the events will be offered again");
            retryAt_ = Clock::now() + std::chrono::seconds(30);
        }
        return;
    }
    ++failures_;
    const int seconds = std::min(300, 2 << std::min(failures_ - 1, 8));
    retryAt_ = std::max(sentAt, Clock::now()) + std::chrono::seconds(seconds);
    Log::Warning("[Analytics] Uploading " + std::to_string(count) + " event(s) failed (" + r.error + "); retrying in " + std::to_string(seconds) + " s");
}

}  // namespace Platform::Packages
