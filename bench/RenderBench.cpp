// One offscreen frame of the real game at 540x960 with the software renderer (what a headless
// screenshot costs, and the floor for a machine without a GPU): a loaded level waiting under
// the main menu, and a busier level with a route being sailed. Target: a frame within 33 ms,
// so that a window without a GPU still plays at 30 frames a second. (SDL's software renderer
// pays for each blended triangle; the counters show how many a frame takes.)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "App/GameApp.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/OffscreenRenderer.h"
#include "Platform/Render/RenderSystem.h"

namespace {

namespace fs = std::filesystem;
using Platform::Engine::Input;
using Platform::Engine::Vector2;

constexpr double TARGET_MS = 1000.0 / 30.0;
constexpr float FRAME = 1.0f / 60.0f;
constexpr benchmark::IterationCount MIN_JUDGED_ITERATIONS = 20;

// The whole game, headless, in a data directory of its own.
class RunningGame {
public:
    explicit RunningGame(int level) {
        dir_ = fs::temp_directory_path() / ("coverun-renderbench-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
        App::Options o;
        o.headless = true;
        o.dataDir = dir_.string();
        o.seed = 1;
        o.level = level;
        app_ = std::make_unique<App::GameApp>(o);
        ok_ = app_->Start();
        Run(3.0f);  // past the loading screen
    }
    ~RunningGame() {
        app_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    bool Ok() const { return ok_; }
    Platform::Engine::World& World() { return app_->World(); }
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += FRAME) app_->Frame(FRAME);
    }
    Vector2 Screen(float x, float z) {
        const auto* cam = Platform::Render::Camera::Main();
        const auto s = cam->WorldToScreenPoint({x, 0, z});
        return {s.x, s.y};
    }
    // Taps to play, then drags a route through `points` (sea-plane x, z) over `seconds`.
    void DrawRoute(const std::vector<Vector2>& points, float seconds) {
        Input::QueueDown({270, 480});
        Input::QueueUp({270, 480});
        Run(0.5f);
        Input::QueueDown(Screen(points.front().x, points.front().y));
        const int frames = static_cast<int>(seconds / FRAME);
        for (int f = 1; f <= frames; ++f) {
            const float along = static_cast<float>(f) / static_cast<float>(frames) * static_cast<float>(points.size() - 1);
            const std::size_t i = std::min(static_cast<std::size_t>(along), points.size() - 2);
            const float u = along - static_cast<float>(i);
            const Vector2 p = points[i] + (points[i + 1] - points[i]) * u;
            Input::QueueMove(Screen(p.x, p.y));
            app_->Frame(FRAME);
        }
        Input::QueueUp(Screen(points.back().x, points.back().y));
        app_->Frame(FRAME);
    }

private:
    fs::path dir_;
    std::unique_ptr<App::GameApp> app_;
    bool ok_ = false;
};

void Measure(benchmark::State& state, RunningGame& game) {
    if (!game.Ok()) {
        state.SkipWithError("the game did not start");
        return;
    }
    Platform::Render::OffscreenRenderer offscreen(540, 960);
    offscreen.Render(game.World());  // text pictures and the sea's light are made once
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        offscreen.Render(game.World());
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const auto& frame = offscreen.System()->LastFrame();
    const double meanMs = state.iterations() > 0 ? totalMs / static_cast<double>(state.iterations()) : 0.0;
    state.counters["mean_ms"] = meanMs;
    state.counters["triangles"] = frame.triangles;
    state.counters["draw_calls"] = frame.drawCalls;
    state.counters["models"] = frame.models;
    state.counters["particles"] = frame.particles;
    if (state.iterations() >= MIN_JUDGED_ITERATIONS && meanMs > TARGET_MS) {
        state.SkipWithError(("a frame took " + std::to_string(meanMs) + " ms, over the 33 ms target").c_str());
    }
}

void BM_RenderLoadedLevel(benchmark::State& state) {
    Platform::Engine::Log::SetStderr(false);
    RunningGame game(0);
    Measure(state, game);
    Platform::Engine::Log::SetStderr(true);
}
BENCHMARK(BM_RenderLoadedLevel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RenderLevelUnderWay(benchmark::State& state) {
    Platform::Engine::Log::SetStderr(false);
    // The fifth level: four swimmers, coins, rocks and two obstacles sailing their routes.
    RunningGame game(4);
    game.DrawRoute({{0, -7}, {1.5f, -5}, {3.5f, -1}, {1.5f, 0.5f}, {0, 2}, {-3, 5}}, 1.2f);
    game.Run(0.8f);
    Measure(state, game);
    Platform::Engine::Log::SetStderr(true);
}
BENCHMARK(BM_RenderLevelUnderWay)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
