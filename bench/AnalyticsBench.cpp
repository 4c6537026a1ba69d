// The cost of one AnalyticsManager.LogEvent to both targets, network excluded: the hub reads
// (user id, VPN state), the journal, the conversion and the service's file append, and the
// queued parent-app copy. Budget: 50 microseconds per event, the hub reads included.
#include <benchmark/benchmark.h>

#include <chrono>

#include "tests/Support/TestDevServer.h"
#include "Brio/Scripts/AnalyticsManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Platform/AndroidBridge/Desktop/HubStore.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/AnalyticsService.h"

namespace {

namespace fs = std::filesystem;
using Platform::Application::BuildSettings;

struct Setup {
    Platform::Engine::LogCapture quiet;
    fs::path dir = DevserverTest::UniqueTempDir("coverun-analytics-bench");
    std::unique_ptr<Platform::Engine::World> world;
    Brio::AnalyticsManager* manager = nullptr;

    Setup() {
        Platform::Application::Paths::SetDataDir(dir);
        BuildSettings::ResetForTests();
        BuildSettings::Set("firebase_app_id", "1:482910375561:android:7f3a9c1e5b2d4e6f8a0b1c");
        BuildSettings::Set("api_secret", "Qm7xT2pL9vK4sR8nW3yZ1a");
        // Refused before any socket is opened: the network stays out of the measurement.
        BuildSettings::Set("measurement_endpoint", "http://10.255.255.1/mp/collect");
        using Platform::AndroidBridge::Desktop::HubStore;
        HubStore(HubStore::DefaultPath(), HubStore::Access::Create, HubStore::TOOL_BUSY_TIMEOUT).SignIn("player-1", "REF9");
        world = std::make_unique<Platform::Engine::World>();
        manager = Platform::Engine::GameObject::Create("AnalyticsManager")->AddComponent<Brio::AnalyticsManager>();
        // The first event opens the files and the hub store; that is start-up, not per event.
        manager->LogEvent("warm_up", Brio::EventParameters{}, {Brio::AnalyticsTarget::Game, Brio::AnalyticsTarget::ParentApp});
        world->Frame(1.0f / 60.0f);
        world->Frame(1.0f / 60.0f);
    }
    ~Setup() {
        world.reset();
        BuildSettings::ResetForTests();
        Platform::Application::Paths::SetDataDir({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_LogEventToBothTargets(benchmark::State& state) {
    Setup s;
    std::int64_t n = 0;
    using Clock = std::chrono::steady_clock;
    Clock::duration spent{}, hub{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Brio::EventParameters params{{"bundle", std::string("com.ferrox.coverun")}, {"timestamp", std::int64_t{1766500000} + n}};
        s.manager->LogEvent("two_min_event", params, {Brio::AnalyticsTarget::Game, Brio::AnalyticsTarget::ParentApp});
        const auto t1 = Clock::now();
        // The same two hub reads LogEvent makes, timed on their own: the plug-in's share.
        benchmark::DoNotOptimize(Brio::HubloDataManager::GetUserID());
        benchmark::DoNotOptimize(Brio::HubloDataManager::IsVPNEnabled());
        hub += Clock::now() - t1;
        spent += t1 - t0;
        if (++n % 256 == 0) {
            // The queued parent-app copies are answered by a frame, outside the measurement.
            state.PauseTiming();
            s.world->Frame(1.0f / 60.0f);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    const double count = static_cast<double>(state.iterations());
    const double total = std::chrono::duration<double, std::micro>(spent).count() / count;
    const double plugin = std::chrono::duration<double, std::micro>(hub).count() / count;
    state.counters["logevent_us"] = total;
    state.counters["hub_plugin_us"] = plugin;
    state.counters["logevent_without_plugin_us"] = total - plugin;
    // The budget holds for the whole call, the hub plug-in's fresh reads included.
    if (state.iterations() > 1000 && total > 50.0) state.SkipWithError("LogEvent takes longer than 50 microseconds");
}
BENCHMARK(BM_LogEventToBothTargets)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The parts, to see where the time goes: the two hub reads every event makes.
void BM_HubUserId(benchmark::State& state) {
    Setup s;
    for (auto _ : state) benchmark::DoNotOptimize(Brio::HubloDataManager::GetUserID());
}
BENCHMARK(BM_HubUserId)->Unit(benchmark::kMicrosecond);

// The read right after the hub committed (another connection signs in anew each time): the
// kept answer cannot serve, the store is read.
void BM_HubUserIdAfterEachHubCommit(benchmark::State& state) {
    Setup s;
    using Platform::AndroidBridge::Desktop::HubStore;
    HubStore hub(HubStore::DefaultPath(), HubStore::Access::Create, HubStore::TOOL_BUSY_TIMEOUT);
    std::int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        hub.SignIn("player-" + std::to_string(++n % 2), "REF9");
        state.ResumeTiming();
        benchmark::DoNotOptimize(Brio::HubloDataManager::GetUserID());
    }
}
BENCHMARK(BM_HubUserIdAfterEachHubCommit)->Unit(benchmark::kMicrosecond);

void BM_HubVpnState(benchmark::State& state) {
    Setup s;
    for (auto _ : state) benchmark::DoNotOptimize(Brio::HubloDataManager::IsVPNEnabled());
}
BENCHMARK(BM_HubVpnState)->Unit(benchmark::kMicrosecond);

void BM_ServiceLogEvent(benchmark::State& state) {
    Setup s;
    auto& service = Platform::Packages::AnalyticsService::Current();
    const std::vector<Platform::Packages::AnalyticsParameter> params = {
        {"bundle", "com.ferrox.coverun"}, {"timestamp", std::int64_t{1766500000}}, {"user_id", "player-1"}, {"is_vpn", "False"}};
    for (auto _ : state) service.LogEvent("two_min_event", params);
}
BENCHMARK(BM_ServiceLogEvent)->Unit(benchmark::kMicrosecond);

// The frame that answers the id and builds, writes and starts the parent-app copy.
void BM_ParentAppCopyInItsFrame(benchmark::State& state) {
    Setup s;
    for (auto _ : state) {
        state.PauseTiming();
        s.manager->LogEvent("two_min_event", Brio::EventParameters{{"bundle", std::string("com.ferrox.coverun")}}, {Brio::AnalyticsTarget::ParentApp});
        state.ResumeTiming();
        s.world->Frame(1.0f / 60.0f);
        state.PauseTiming();
        s.world->Frame(1.0f / 60.0f);  // the refused transfer's completion
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ParentAppCopyInItsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
