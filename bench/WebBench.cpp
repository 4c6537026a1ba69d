// Frame times of the game's loop while 50 requests wait on a devserver that answers after 2 s:
// the transfers run inside the frame loop's non-blocking poll, so no frame may take longer
// than 3 ms. Reports the frame-time histogram; a longer frame fails the benchmark.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "../tests/tools/devserver/ClientEnvelope.h"
#include "../tests/tools/devserver/TestDevServer.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Web/WebClient.h"
#include "Platform/Web/WebRequest.h"

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

void BM_FramesWhile50RequestsWaitTwoSeconds(benchmark::State& state) {
    Platform::Engine::LogCapture quiet;
    DevserverTest::TestDevServer peer({DevserverTest::MakeFault("slow=2000")});
    const std::string body = Json{{"user", "player-1"},
                                  {"data", ClientEnvelope::Seal(peer.Server().Keys().ClientPublicPem(),
                                                                R"({"user_id":"player-1","ref_code":"","country":"FR","currency":"USD","reward":0.01,"event_id":"3f9a1c7e5b2d4e68","on_fire":false})")}}
                                 .dump();
    std::vector<double> frames;
    std::size_t succeeded = 0, peakInFlight = 0;
    for (auto _ : state) {
        Platform::Engine::World world;
        std::vector<Platform::Web::WebRequest> requests;
        const auto begin = Clock::now();
        bool first = true;
        for (;;) {
            const auto t0 = Clock::now();
            if (first) {
                // The requests start inside a frame, as the game's routines start them.
                for (int i = 0; i < 50; ++i) {
                    requests.push_back(Platform::Web::WebRequest::Post(peer.Base() + "/pre_ads", body));
                    requests.back().SetRequestHeader("Content-Type", "application/json");
                    requests.back().SetRequestHeader("x-api-token", peer.Secrets().apiToken);
                    requests.back().Send(Platform::Web::WebClient::Current());
                }
                first = false;
            }
            world.Frame(1.0f / 60.0f);
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            peakInFlight = std::max(peakInFlight, Platform::Web::WebClient::Current().InFlight());
            if (std::all_of(requests.begin(), requests.end(), [](const auto& r) { return r.IsDone(); })) break;
            if (Clock::now() - begin > std::chrono::seconds(20)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (const auto& r : requests) succeeded += r.Result() == Platform::Web::WebResult::Success ? 1 : 0;
    }
    std::sort(frames.begin(), frames.end());
    const double edges[] = {0.05, 0.1, 0.25, 0.5, 1.0, 2.0, 3.0};
    std::size_t below = 0;
    for (double edge : edges) {
        const auto n = static_cast<std::size_t>(std::lower_bound(frames.begin(), frames.end(), edge) - frames.begin());
        char name[32];
        std::snprintf(name, sizeof name, "frames<%.2fms", edge);
        state.counters[name] = static_cast<double>(n - below);
        below = n;
    }
    state.counters["frames>=3ms"] = static_cast<double>(frames.size() - below);
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["p50_ms"] = frames[frames.size() / 2];
    state.counters["p99_ms"] = frames[frames.size() * 99 / 100];
    state.counters["max_ms"] = frames.back();
    state.counters["peak_in_flight"] = static_cast<double>(peakInFlight);
    state.counters["succeeded"] = static_cast<double>(succeeded);
    if (frames.back() > 3.0) state.SkipWithError("a frame took longer than 3 ms");
    if (succeeded != 50 * static_cast<std::size_t>(state.iterations())) state.SkipWithError("not every request succeeded");
}
BENCHMARK(BM_FramesWhile50RequestsWaitTwoSeconds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
