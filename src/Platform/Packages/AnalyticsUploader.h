// Sends the event log's unsent events to the collector in batches, one request at a time:
//   POST <collector> {"app_id": "...", "app_instance_id": "...", "events": [ <stored events> ]}
// A batch leaves when it is full or its first event has waited the flush delay. A 2xx answer
// whose body {"accepted": a, "duplicates": d} counts every event of the batch acknowledges it
// (any other body, empty or not, is a failure); a refusal (4xx other than 408 and 429) drops it with an error line,
// since sending it again cannot help; anything else (no connection, 5xx, 429, time-out) is
// retried after 2 s, 4 s, 8 s, ... up to 5 minutes. Repeats after a crash carry the same event
// ids, which the collector stores once.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/Web/WebRequest.h"

namespace Platform::Web {
class WebClient;
}

namespace Platform::Packages {

class AnalyticsEventLog;

class AnalyticsUploader {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t BATCH_SIZE = 100;

    AnalyticsUploader(AnalyticsEventLog& log, Web::WebClient& client);

    // Starts an upload when one is due. `collectorUrl` empty: nothing is sent.
    void Tick(Clock::time_point now, const std::string& collectorUrl, const std::string& appInstanceId, const std::string& appId);

    void SetFlushDelay(std::chrono::milliseconds delay) { flushDelay_ = delay; }
    bool Busy() const { return request_.Valid() && !request_.IsDone(); }
    int ConsecutiveFailures() const { return failures_; }
    std::int64_t BatchesSent() const { return batchesSent_; }

    // Whether a collector's answer acknowledges all `count` events of the batch.
    static bool Acknowledges(const std::string& body, std::size_t count);

private:
    void Finished(const Web::WebResponse& response, const std::string& lastId, std::size_t count, Clock::time_point sentAt);

    AnalyticsEventLog& log_;
    Web::WebClient& client_;
    Web::WebRequest request_;
    std::chrono::milliseconds flushDelay_{5000};
    bool waiting_ = false;
    Clock::time_point waitingSince_{};
    Clock::time_point retryAt_{};
    int failures_ = 0;
    std::int64_t batchesSent_ = 0;
};

}  // namespace Platform::Packages
