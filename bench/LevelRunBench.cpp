// A whole run of a busy level, headless, from the finger's release to the level result, against
// real time (target: at least 500 times faster); and the smoothing of the ends of a long drawn
// route on release (target: at most 100 microseconds for 2,000 points).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "tests/Support/GameTestWorld.h"
#include "tools/levels/LevelChecker.h"

namespace {

using namespace CoveRunTesting;

constexpr double SPEED_UP_TARGET = 500.0;
constexpr double SMOOTHING_TARGET_SECONDS = 100e-6;

// 6 swimmers, 4 moving obstacles, 20 coins and a couple of rocks.
Level RunLevel() {
    LevelSpec s;
    s.start = {0.0f, 0.0f, -7.0f};
    for (int i = 0; i < 6; ++i) {
        s.swimmers.push_back(Swimmer({-3.0f + 3.0f * static_cast<float>(i % 3), 0.0f, -1.0f + 5.0f * static_cast<float>(i / 3)}, 0.9f));
    }
    for (int i = 0; i < 20; ++i) {
        s.items.push_back(Coin({-3.6f + 0.8f * static_cast<float>(i % 10), 0.0f, -4.5f + 5.5f * static_cast<float>(i / 10)}));
    }
    s.items.push_back(Rock({-3.5f, 0.0f, 6.5f}));
    s.items.push_back(Rock({3.5f, 0.0f, 6.5f}));
    s.obstacles = {LinearObstacle({-4, 0, 2.5f}, {4, 0, 2.5f}, 8.0f), LinearObstacle({4, 0, 7.0f}, {-4, 0, 7.0f}, 8.0f, false),
                   CircleObstacle({-3, 0, -2.5f}, 1.0f, 6.0f), CircleObstacle({3, 0, -2.5f}, 1.0f, 6.0f)};
    return MakeLevel(s);
}

void BM_FullRunOfABusyLevel(benchmark::State& state) {
    const Level level = RunLevel();
    // The first planned route that wins: the run sails its whole length.
    std::vector<Vector3> route;
    for (const auto& candidate : CoveRunLevels::LevelChecker::PlanRoutes(level)) {
        if (CoveRunLevels::LevelChecker::Play(level, candidate).won) {
            route = candidate;
            break;
        }
    }
    if (route.empty()) {
        state.SkipWithError("no planned route wins the level");
        return;
    }
    double wall = 0.0, game = 0.0;
    for (auto _ : state) {
        GameTestOptions options;
        options.levels = {level};
        options.characterPoolSize = 6;
        options.obstaclePoolSize = 4;
        GameTestWorld g(options);
        g.TapToPlay();
        g.Step();
        const auto begin = std::chrono::steady_clock::now();
        g.Level().SubmitRoute(route);
        int frames = 0;
        while (!g.LastEvent("level_result") && frames < 60 * 120) {
            g.Step();
            ++frames;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        wall += seconds;
        game += frames * static_cast<double>(FRAME);
        if (!g.LastEvent("level_result")) {
            state.SkipWithError("the run reached no result in two minutes of game time");
            return;
        }
    }
    const double speedUp = game / wall;
    state.counters["game_seconds_per_run"] = game / static_cast<double>(state.iterations());
    state.counters["times_real_time"] = speedUp;
    state.counters["target_times"] = SPEED_UP_TARGET;
    if (speedUp < SPEED_UP_TARGET) {
        state.SkipWithError(("a run went " + std::to_string(speedUp) + " times faster than real time, under the target of " +
                             std::to_string(SPEED_UP_TARGET))
                                .c_str());
    }
}
BENCHMARK(BM_FullRunOfABusyLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// What the release does with the recorded points: the first and last five become Bezier curves,
// the inner points are kept as drawn.
std::vector<Vector3> SmoothEnds(const std::vector<Vector3>& points) {
    std::vector<Vector3> route;
    route.reserve(points.size());
    const auto head = Kestrel::CoveRun::LevelController::MakeSmoothCurve({points.begin(), points.begin() + 5}, 1.0f);
    route.insert(route.end(), head.begin(), head.end());
    route.insert(route.end(), points.begin() + 5, points.end() - 5);
    const auto tail = Kestrel::CoveRun::LevelController::MakeSmoothCurve({points.end() - 5, points.end()}, 1.0f);
    route.insert(route.end(), tail.begin(), tail.end());
    return route;
}

void BM_SmoothTheEndsOfA2000PointRoute(benchmark::State& state) {
    std::vector<Vector3> points;
    for (int i = 0; i < 2000; ++i) points.push_back({std::sin(0.01f * static_cast<float>(i)) * 4.0f, 0.0f, -8.0f + 0.008f * static_cast<float>(i)});
    double total = 0.0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        auto route = SmoothEnds(points);
        benchmark::DoNotOptimize(route.data());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (route.size() != points.size()) {
            state.SkipWithError("the smoothed route lost points");
            return;
        }
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["mean_us"] = mean * 1e6;
    state.counters["target_us"] = SMOOTHING_TARGET_SECONDS * 1e6;
    if (mean > SMOOTHING_TARGET_SECONDS) {
        state.SkipWithError(("smoothing took " + std::to_string(mean * 1e6) + " us, over the target of 100 us").c_str());
    }
}
BENCHMARK(BM_SmoothTheEndsOfA2000PointRoute)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The real release on a 2,000-point drawing: smoothing, handing the route to the boat and
// starting the run (reported beside the smoothing alone; the run's start is not part of the target).
void BM_ReleaseA2000PointRoute(benchmark::State& state) {
    GameTestWorld g;
    g.TapToPlay();
    g.Step();
    std::vector<Vector3> points;
    for (int i = 0; i < 2000; ++i) points.push_back({std::sin(0.01f * static_cast<float>(i)) * 4.0f, 0.0f, -6.0f + 0.007f * static_cast<float>(i)});
    for (auto _ : state) {
        g.Level().SubmitRoute(points);
        state.PauseTiming();
        if (!g.Level().IsResetSimulationAvailable()) {
            state.SkipWithError("the release started no run");
            return;
        }
        g.Level().StopSimulation(true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReleaseA2000PointRoute)->Unit(benchmark::kMicrosecond);

}  // namespace
