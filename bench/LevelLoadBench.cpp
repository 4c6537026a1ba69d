// Cost of building a busy level out of warm pools (what the player waits for between levels)
// and of one frame of a loaded level waiting for tap-to-play. Targets: a load within 1 ms and
// without building a single new object; an idle frame within 50 microseconds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "tests/Support/GameTestWorld.h"

namespace {

using namespace CoveRunTesting;

constexpr double LOAD_TARGET_SECONDS = 1e-3;
constexpr double IDLE_FRAME_TARGET_SECONDS = 50e-6;

// 10 swimmers, 40 placed items (20 coins, 20 rocks) and 4 moving obstacles.
Level BusyLevel() {
    LevelSpec s;
    for (int i = 0; i < 10; ++i) {
        s.swimmers.push_back(Swimmer({-4.0f + 2.0f * static_cast<float>(i % 5), 0.0f, 2.0f + 3.0f * static_cast<float>(i / 5)},
                                     0.5f + 0.05f * static_cast<float>(i)));
    }
    for (int i = 0; i < 40; ++i) {
        const Vector3 p{-4.5f + static_cast<float>(i % 10), 0.0f, -4.0f + 1.2f * static_cast<float>(i / 10)};
        s.items.push_back(i % 2 == 0 ? Coin(p) : Rock(p));
    }
    s.obstacles = {LinearObstacle({-4, 0, 8}, {4, 0, 8}), LinearObstacle({4, 0, -2}, {-4, 0, -2}),
                   CircleObstacle({-3, 0, 5}, 1.5f), CircleObstacle({3, 0, 5}, 1.0f)};
    return MakeLevel(s);
}

GameTestOptions BusyOptions() {
    GameTestOptions options;
    options.levels = {BusyLevel()};
    options.characterPoolSize = 10;
    options.obstaclePoolSize = 4;
    return options;
}

// Judged only on runs long enough to average out a single slow iteration (the library's first
// trial runs are a handful of iterations).
constexpr benchmark::IterationCount MIN_JUDGED_ITERATIONS = 50;

void Report(benchmark::State& state, double seconds, double target, const char* what) {
    state.counters["mean_us"] = seconds * 1e6;
    state.counters["target_us"] = target * 1e6;
    if (state.iterations() >= MIN_JUDGED_ITERATIONS && seconds > target) {
        state.SkipWithError((std::string(what) + " took " + std::to_string(seconds * 1e6) + " us, over the target of " +
                             std::to_string(target * 1e6) + " us")
                                .c_str());
    }
}

void BM_LoadBusyLevel(benchmark::State& state) {
    GameTestWorld g(BusyOptions());
    const Level level = BusyLevel();
    g.Level().LoadLevel(level);  // the placed items' pools grow to the level's needs once
    g.Step();
    const std::uint64_t createdBefore = g.world.ObjectsCreated();

    double loading = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        g.Level().LoadLevel(level);
        loading += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        g.tweens.Update(0.0f, 0.0f);  // lets the tween manager drop the coins' replaced pop-in calls
        state.ResumeTiming();
    }
    const std::uint64_t created = g.world.ObjectsCreated() - createdBefore;
    state.counters["objects_created"] = static_cast<double>(created);
    if (created != 0) {
        state.SkipWithError(("a reload built " + std::to_string(created) + " new objects").c_str());
        return;
    }
    Report(state, loading / static_cast<double>(state.iterations()), LOAD_TARGET_SECONDS, "LoadLevel");
}
BENCHMARK(BM_LoadBusyLevel)->Unit(benchmark::kMicrosecond);

void BM_IdleFrameOfALoadedLevel(benchmark::State& state) {
    GameTestWorld g(BusyOptions());
    g.Level().LoadLevel(BusyLevel());
    g.Run(1.0f);  // coins have popped in, page animations are over
    double framing = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        g.Step();
        framing += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Report(state, framing / static_cast<double>(state.iterations()), IDLE_FRAME_TARGET_SECONDS, "An idle frame");
}
BENCHMARK(BM_IdleFrameOfALoadedLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
