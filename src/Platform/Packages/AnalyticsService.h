// The analytics-events service: typed events go to a JSON-lines file in the player's data
// (AnalyticsEventLog), the installation has a persisted app-instance id (32 lower-case hex
// digits), and the events are uploaded in batches to the collector named by the build setting
// "analytics_collector_url" when one is set (AnalyticsUploader).
//
// One service per world, created on first use and driven at the start of each frame: that is
// where id queries are answered and uploads are started. Everything runs on the main thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/WorldSystem.h"
#include "Platform/Packages/AnalyticsEventLog.h"
#include "Platform/Packages/AnalyticsInstanceIdTask.h"
#include "Platform/Packages/AnalyticsParameter.h"
#include "Platform/Packages/AnalyticsUploader.h"

namespace Platform::Engine {
class World;
}

namespace Platform::Packages {

class AnalyticsService : public Engine::WorldSystem {
public:
    explicit AnalyticsService(Engine::World& world);
    ~AnalyticsService() override;
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    // The current world's service.
    static AnalyticsService& Current();

    // Stores one event (nothing while collection is off). Failures are logged, never raised.
    void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters);

    // This installation's app-instance id. Answered at the start of the next frame: with the id;
    // without a value while collection is off; faulted when the id cannot be read or stored.
    AnalyticsInstanceIdTask GetAnalyticsInstanceIdAsync();

    void SetAnalyticsCollectionEnabled(bool enabled) { collectionEnabled_ = enabled; }
    bool AnalyticsCollectionEnabled() const { return collectionEnabled_; }

    void OnFrameStart() override;

    // Where the files live: the data directory's "analytics" folder, fixed at first use.
    std::filesystem::path Directory();
    AnalyticsEventLog& EventLog();
    AnalyticsUploader& Uploader() { return uploader_; }

private:
    bool EnsureOpen();
    // The id, loading or making it on first use; empty with `error` set when that fails.
    std::optional<std::string> InstanceId(std::string& error);

    Engine::World& world_;
    std::filesystem::path directory_;
    std::unique_ptr<AnalyticsEventLog> log_;
    AnalyticsUploader uploader_;
    bool opened_ = false;
    bool collectionEnabled_ = true;
    std::optional<std::string> instanceId_;
    std::vector<std::shared_ptr<AnalyticsInstanceIdTask::State>> queries_;
};

}  // namespace Platform::Packages
