// Frame times of the game's loop while 50 requests wait on a devserver that answers after 2 s:
// the transfers run inside the frame loop's non-blocking poll, so no frame may take longer
// than 3 ms. Reports the frame-time histogram; a longer frame fails the benchmark. Measured on
// a bare world (the web layer's own share) and on the game scene, headless, while a level is
// played and its pages animate.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "tests/Support/GameTestWorld.h"
#include "../tests/tools/devserver/ClientEnvelope.h"
#include "tests/Support/TestDevServer.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Web/WebClient.h"
#include "Platform/Web/WebRequest.h"

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

constexpr int kRequests = 50;
constexpr double kFrameBudgetMs = 3.0;

std::string SealedRevenueBody(const DevserverTest::TestDevServer& peer) {
    return Json{{"user", "player-1"},
                {"data", ClientEnvelope::Seal(peer.Server().Keys().ClientPublicPem(),
                                              R"({"user_id":"player-1","ref_code":"","country":"FR","currency":"USD","reward":0.01,"event_id":"3f9a1c7e5b2d4e68","on_fire":false})")}}
        .dump();
}

struct FrameRun {
    std::vector<double> frames;  // milliseconds
    std::size_t succeeded = 0;
    std::size_t peakInFlight = 0;
    std::vector<std::pair<std::size_t, double>> slow;  // frame number, milliseconds
};

// Starts the requests inside the first frame (as the game's routines start them) and runs
// `frame` until every request is done, recording each frame's wall time.
void RunFrames(const DevserverTest::TestDevServer& peer, const std::string& body, int count, const std::function<void()>& frame, FrameRun& run) {
    std::vector<Platform::Web::WebRequest> requests;
    const auto begin = Clock::now();
    bool first = true;
    for (;;) {
        const auto t0 = Clock::now();
        if (first) {
            for (int i = 0; i < count; ++i) {
                requests.push_back(Platform::Web::WebRequest::Post(peer.Base() + "/pre_ads", body));
                requests.back().SetRequestHeader("Content-Type", "application/json");
                requests.back().SetRequestHeader("x-api-token", peer.Secrets().apiToken);
                requests.back().Send(Platform::Web::WebClient::Current());
            }
            first = false;
        }
        frame();
        run.frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (run.frames.back() > kFrameBudgetMs) run.slow.emplace_back(run.frames.size() - 1, run.frames.back());
        run.peakInFlight = std::max(run.peakInFlight, Platform::Web::WebClient::Current().InFlight());
        // At least as long as the slow answers take, so a run without requests compares.
        const bool done = std::all_of(requests.begin(), requests.end(), [](const auto& r) { return r.IsDone(); });
        if (done && Clock::now() - begin > std::chrono::milliseconds(2100)) break;
        if (Clock::now() - begin > std::chrono::seconds(20)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (const auto& r : requests) run.succeeded += r.Result() == Platform::Web::WebResult::Success ? 1 : 0;
}

void Report(benchmark::State& state, const char* label, FrameRun& run, int count = kRequests) {
    std::vector<double>& frames = run.frames;
    std::sort(frames.begin(), frames.end());
    const double edges[] = {0.05, 0.1, 0.25, 0.5, 1.0, 2.0, kFrameBudgetMs};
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
    state.counters["peak_in_flight"] = static_cast<double>(run.peakInFlight);
    state.counters["succeeded"] = static_cast<double>(run.succeeded);
    // Also printed: a failed benchmark shows no counters.
    std::string line = std::string(label) + ":";
    for (const auto& [name, value] : state.counters) line += " " + name + "=" + std::to_string(value.value);
    for (const auto& [index, ms] : run.slow) line += " slow_frame[" + std::to_string(index) + "]=" + std::to_string(ms) + "ms";
    std::fprintf(stderr, "%s\n", line.c_str());
    if (frames.back() > kFrameBudgetMs) state.SkipWithError("a frame took longer than 3 ms");
    if (run.succeeded != static_cast<std::size_t>(count) * static_cast<std::size_t>(state.iterations())) state.SkipWithError("not every request succeeded");
}

void BM_FramesWhile50RequestsWaitTwoSeconds(benchmark::State& state) {
    Platform::Engine::LogCapture quiet;
    DevserverTest::TestDevServer peer({DevserverTest::MakeFault("slow=2000")});
    const std::string body = SealedRevenueBody(peer);
    FrameRun run;
    for (auto _ : state) {
        Platform::Engine::World world;
        RunFrames(peer, body, kRequests, [&] { world.Frame(1.0f / 60.0f); }, run);
    }
    Report(state, "bare world", run);
}
BENCHMARK(BM_FramesWhile50RequestsWaitTwoSeconds)->Iterations(1)->Unit(benchmark::kMillisecond);

// The game scene: the level is started and its route submitted, so the boat sails, the swimmer
// is saved, the level complete page comes in and the coins fly while the requests wait.
// Argument: the number of requests (0 gives the game's own frame times for comparison).
void BM_GameFramesWhileRequestsWaitTwoSeconds(benchmark::State& state) {
    Platform::Engine::LogCapture quiet;
    DevserverTest::TestDevServer peer({DevserverTest::MakeFault("slow=2000")});
    const std::string body = SealedRevenueBody(peer);
    const int count = static_cast<int>(state.range(0));
    // The first level played in a process pays one-time set-up in one of its first frames
    // (tens of milliseconds, with or without requests); that is start-up, not this figure.
    {
        CoveRunTesting::GameTestWorld warm;
        warm.TapToPlay();
        warm.Step();
        warm.Level().SubmitRoute(CoveRunTesting::Line({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, 0.5f}, 0.25f));
        warm.Step(120);
    }
    FrameRun run;
    bool won = true;
    for (auto _ : state) {
        CoveRunTesting::GameTestWorld game;
        game.TapToPlay();
        game.Step();
        game.Level().SubmitRoute(CoveRunTesting::Line({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, 0.5f}, 0.25f));
        RunFrames(peer, body, count, [&] { game.Step(); }, run);
        won = won && game.CountEvents("level_result") == 1;
    }
    Report(state, count ? "game scene, 50 requests" : "game scene, no requests", run, count);
    if (!won) state.SkipWithError("the level was not played to its result while the requests waited");
}
BENCHMARK(BM_GameFramesWhileRequestsWaitTwoSeconds)->Arg(kRequests)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);


double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A peer that sends an answer just under the 8 MB cap, without a length (chunked) or with one,
// as fast as loopback carries it. The frames run at 60 a second, so each poll finds the socket
// full: the reading budget is all that keeps a frame short. Argument: 1 for chunked.
void BM_WorstFrameWhileA8MBAnswerArrives(benchmark::State& state) {
    Platform::Engine::LogCapture quiet;
    const bool chunked = state.range(0) != 0;
    constexpr std::size_t kBytes = (8u << 20) - 1;
    httplib::Server server;
    server.Get("/huge", [chunked](const httplib::Request&, httplib::Response& res) {
        if (!chunked) {
            res.set_content(std::string(kBytes, 'z'), "text/plain");
            return;
        }
        res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= kBytes) {
                sink.done();
                return true;
            }
            const std::string chunk(std::min<std::size_t>(64 * 1024, kBytes - offset), 'z');
            return sink.write(chunk.data(), chunk.size());
        });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    std::vector<double> frames;  // wall milliseconds
    std::vector<double> cpu;     // this thread's CPU milliseconds: what the frame cost, without the machine's other load
    std::size_t received = 0;
    for (auto _ : state) {
        Platform::Engine::World world;
        Platform::Web::WebRequest request = Platform::Web::WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/huge");
        request.Send(Platform::Web::WebClient::Current());
        const auto begin = Clock::now();
        while (!request.IsDone() && Clock::now() - begin < std::chrono::seconds(30)) {
            const auto t0 = Clock::now();
            const double c0 = ThreadCpuMs();
            world.Frame(1.0f / 60.0f);
            cpu.push_back(ThreadCpuMs() - c0);
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            std::this_thread::sleep_for(std::chrono::microseconds(16'667) - (Clock::now() - t0));
        }
        received += request.Text().size();
        if (request.Result() != Platform::Web::WebResult::Success) state.SkipWithError(("the answer failed: " + request.Error()).c_str());
    }
    server.stop();
    serving.join();
    std::sort(frames.begin(), frames.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_max_ms"] = cpu.empty() ? 0 : cpu.back();
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["p50_ms"] = frames.empty() ? 0 : frames[frames.size() / 2];
    state.counters["p99_ms"] = frames.empty() ? 0 : frames[frames.size() * 99 / 100];
    state.counters["max_ms"] = frames.empty() ? 0 : frames.back();
    state.counters["bytes"] = static_cast<double>(received) / static_cast<double>(state.iterations());
    std::fprintf(stderr, "8 MB answer (%s): frames=%zu p50_ms=%.3f max_ms=%.3f cpu_max_ms=%.3f\n", chunked ? "chunked" : "with a length", frames.size(),
                 frames.empty() ? 0 : frames[frames.size() / 2], frames.empty() ? 0 : frames.back(), cpu.empty() ? 0 : cpu.back());
}
BENCHMARK(BM_WorstFrameWhileA8MBAnswerArrives)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
