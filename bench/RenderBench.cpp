// The direct raster's triangle path on one thread (set-up, edge walk, span fill), with the kinds of
// triangles a frame sends it: colour gradients, one-colour alpha ramps (the shapes' edges),
// see-through and solid fills. CPU time per pass of 12,000 triangles over a 540x960 surface.
//
// Offscreen frames of the real game at 540x960 with the software renderer (what a headless
// screenshot costs, and the floor for a machine without a GPU):
//   - a loaded level waiting under the main menu, and a level with a route being sailed, each
//     within 33 ms (a window without a GPU still plays at 30 frames a second);
//   - the busy level of the rendering figure (6 swimmers, 4 obstacles, 20 coins, a 300-point
//     route, the HUD) within 4 ms on average, with the same frames through SDL's own geometry
//     path beside it for comparison. The counters show how many triangles a frame takes.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "App/GameApp.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Game/Scripts/LevelsSystem/LevelsFile.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/OffscreenRenderer.h"
#include "Platform/Render/RenderSystem.h"
#include "Platform/Render/SoftwareRaster.h"
#include "Platform/Render/TrailRenderer.h"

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
    // `levels`: a levels file instead of the game's own.
    explicit RunningGame(int level, const std::string& levels = "") {
        dir_ = fs::temp_directory_path() / ("coverun-renderbench-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
        App::Options o;
        o.headless = true;
        o.dataDir = dir_.string();
        o.seed = 1;
        o.level = level;
        o.levels = levels;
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
    void Step() { app_->Frame(FRAME); }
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

// --- The busy level ---------------------------------------------------------------------------------
// The figure of the issue: 6 swimmers, 4 obstacle boats sailing, 20 coins, a 300-point route
// being drawn and the HUD over it, drawn by the software renderer at 540x960 in at most 4 ms.
// The game runs a frame between pictures (outside the timing), so the sea, the swimmers and
// the obstacles move and no picture can be a copy of the one before.

constexpr double BUSY_TARGET_MS = 4.0;

// Processor time of the whole process (the raster's worker threads included, and their short
// spin between runs), in milliseconds, reported beside the frame's wall time.
double ProcessMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}
constexpr int BUSY_FRAMES = 240;

// A level of 6 swimmers and 4 obstacles with its coins made 20 and time to wait. It comes from
// the tests' scripted-play levels, which stay as they are while the shipped levels change.
std::string WriteBusyLevels(const fs::path& dir) {
    std::ifstream in(Platform::Application::Paths::AssetsDir().parent_path() / "tests" / "fixtures" / "levels" / "scripted-play.json");
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("levelsList")) return "";
    nlohmann::json level;
    for (const auto& l : doc["levelsList"]) {
        if (l["charactersList"].size() == 6 && l["movingObstaclesList"].size() == 4) level = l;
    }
    if (level.is_null()) return "";
    nlohmann::json items = nlohmann::json::array();
    for (const auto& item : level["itemsList"]) {
        if (item["type"] != 3) items.push_back(item);  // rocks stay
    }
    const nlohmann::json coin = level["itemsList"][0];
    for (int i = 0; i < 20; ++i) {
        nlohmann::json c = coin;
        c["type"] = 3;
        c["position"] = {{"x", -4.0 + 2.0 * (i % 5)}, {"y", 0.0}, {"z", -6.0 + 3.2 * (i / 5) + ((i % 2) ? 0.8 : 0.0)}};
        items.push_back(c);
    }
    level["itemsList"] = items;
    level["maxWaitingDuration"] = 600.0;
    doc["levelsList"] = nlohmann::json::array({level});
    fs::create_directories(dir);
    const fs::path file = dir / "busy-levels.json";
    std::ofstream(file) << doc.dump();
    return file.string();
}

class BusyLevel {
public:
    BusyLevel() {
        levelsDir_ = fs::temp_directory_path() / ("coverun-busylevels-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
        const std::string levels = WriteBusyLevels(levelsDir_);
        if (levels.empty()) return;
        game_ = std::make_unique<RunningGame>(0, levels);
        if (!game_->Ok()) return;
        // Tap to play, then hold a finger on the sea: the route is being drawn.
        Input::QueueDown({270, 480});
        Input::QueueUp({270, 480});
        game_->Run(1.0f);
        const Vector2 start = game_->Screen(0, -6.5f);
        Input::QueueDown(start);
        for (int i = 1; i <= 6; ++i) {
            Input::QueueMove(start + Vector2{static_cast<float>(i) * 6.0f, -static_cast<float>(i) * 10.0f});
            game_->Step();
        }
        // The route so far: 300 points winding up the sea.
        for (Platform::Render::TrailRenderer* t : game_->World().FindObjectsOfType<Platform::Render::TrailRenderer>()) {
            if (t->material == "transparent" || !t->IsVisible()) continue;
            std::vector<Platform::Engine::Vector3> pts;
            for (int i = 0; i < 300; ++i) {
                const float u = static_cast<float>(i) / 299.0f;
                pts.push_back({3.6f * std::sin(u * 9.0f), 0.0f, -6.5f + 13.5f * u});
            }
            t->SetPositions(pts);
            trailPoints_ = std::max(trailPoints_, t->PositionCount());
        }
        ok_ = true;
    }
    ~BusyLevel() {
        Input::QueueUp({270, 480});
        game_.reset();
        std::error_code ec;
        fs::remove_all(levelsDir_, ec);
    }
    bool Ok() const { return ok_; }
    RunningGame& Game() { return *game_; }
    int TrailPoints() const { return trailPoints_; }
    std::map<std::string, int> Models() {
        std::map<std::string, int> counts;
        for (const auto* m : game_->World().FindObjectsOfType<Platform::Render::MeshRenderer>()) {
            if (m->IsVisible()) ++counts[m->art];
        }
        return counts;
    }

private:
    fs::path levelsDir_;
    std::unique_ptr<RunningGame> game_;
    int trailPoints_ = 0;
    bool ok_ = false;
};

// `convexFills` false draws one-colour convex shapes through their ramp triangles too.
void BusyFrames(benchmark::State& state, bool direct, bool convexFills = true) {
    Platform::Engine::Log::SetStderr(false);
    {
        BusyLevel busy;
        if (!busy.Ok()) {
            state.SkipWithError("the busy level did not start");
            Platform::Engine::Log::SetStderr(true);
            return;
        }
        Platform::Render::OffscreenRenderer offscreen(540, 960);
        offscreen.SetDirectRaster(direct);
        offscreen.SetConvexFills(convexFills);
        // The first picture makes the text pictures and the sea's light.
        auto start = std::chrono::steady_clock::now();
        offscreen.Render(busy.Game().World());
        const double firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        for (int i = 0; i < 10; ++i) {  // warm-up
            busy.Game().Step();
            offscreen.Render(busy.Game().World());
        }
        std::vector<double> frames, walls;
        const std::uint64_t runsBefore = offscreen.System()->RasterRuns(), parallelBefore = offscreen.System()->RasterParallelRuns();
        for (auto _ : state) {
            state.PauseTiming();
            busy.Game().Step();
            state.ResumeTiming();
            const double cpu = ProcessMs();
            start = std::chrono::steady_clock::now();
            offscreen.Render(busy.Game().World());
            walls.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            frames.push_back(ProcessMs() - cpu);
        }
        const auto models = busy.Models();
        auto count = [&](const char* art) {
            const auto it = models.find(art);
            return it == models.end() ? 0 : it->second;
        };
        // The frame's figures are wall time: the raster's bands run on several threads, so the
        // processor time (cpu_*) is the sum over them, and the larger number.
        const auto mean = [](const std::vector<double>& v) {
            double total = 0;
            for (double f : v) total += f;
            return v.empty() ? 0 : total / static_cast<double>(v.size());
        };
        const double meanMs = mean(walls);
        std::sort(frames.begin(), frames.end());
        std::sort(walls.begin(), walls.end());
        const auto& stats = offscreen.System()->LastFrame();
        state.counters["mean_ms"] = meanMs;
        state.counters["median_ms"] = walls.empty() ? 0 : walls[walls.size() / 2];
        state.counters["p95_ms"] = walls.empty() ? 0 : walls[walls.size() * 95 / 100];
        state.counters["max_ms"] = walls.empty() ? 0 : walls.back();
        state.counters["first_ms"] = firstMs;
        state.counters["cpu_mean_ms"] = mean(frames);
        state.counters["cpu_p95_ms"] = frames.empty() ? 0 : frames[frames.size() * 95 / 100];
        state.counters["threads"] = offscreen.System()->RasterThreads();
        const double pictures = static_cast<double>(std::max<std::size_t>(1, walls.size()));
        state.counters["runs_per_frame"] = static_cast<double>(offscreen.System()->RasterRuns() - runsBefore) / pictures;
        state.counters["parallel_runs_per_frame"] =
            static_cast<double>(offscreen.System()->RasterParallelRuns() - parallelBefore) / pictures;
        state.counters["swimmers"] = count("Swimmer");
        state.counters["obstacles"] = count("ObstacleBoat");
        state.counters["coins"] = count("Coin");
        state.counters["trail_pts"] = busy.TrailPoints();
        state.counters["texts"] = stats.texts;
        state.counters["triangles"] = stats.triangles;
        state.counters["convex_fills"] = stats.convexFills;
        state.counters["direct"] = offscreen.System()->DrewDirectly() ? 1 : 0;
        if (count("Swimmer") != 6 || count("ObstacleBoat") != 4 || count("Coin") != 20 || busy.TrailPoints() != 300 || stats.texts == 0) {
            state.SkipWithError("the frame is not the busy level asked for (6 swimmers, 4 obstacles, 20 coins, 300 route points, the HUD)");
        } else if (direct && convexFills && meanMs > BUSY_TARGET_MS) {
            const std::string seen = "mean " + std::to_string(meanMs) + " ms, p95 " + std::to_string(walls[walls.size() * 95 / 100]) +
                                     " ms, max " + std::to_string(walls.back()) + " ms, first " + std::to_string(firstMs) +
                                     " ms, processor time " + std::to_string(mean(frames)) + " ms, " +
                                     std::to_string(stats.triangles) + " triangles, " + std::to_string(stats.convexFills) +
                                     " convex fills";
            state.SkipWithError(("a busy frame is over the 4 ms target: " + seen).c_str());
        }
    }
    Platform::Engine::Log::SetStderr(true);
}

void BM_RenderBusyLevel(benchmark::State& state) { BusyFrames(state, true); }
BENCHMARK(BM_RenderBusyLevel)->Unit(benchmark::kMillisecond)->Iterations(BUSY_FRAMES);

// The same frames with every shape drawn as triangles by the direct raster (before convex
// shapes were filled per pixel), for comparison (no target).
void BM_RenderBusyLevelAllTriangles(benchmark::State& state) { BusyFrames(state, true, false); }
BENCHMARK(BM_RenderBusyLevelAllTriangles)->Unit(benchmark::kMillisecond)->Iterations(BUSY_FRAMES);

// The same frames through SDL's own software geometry path: what a frame cost before the direct
// raster, for comparison (no target).
void BM_RenderBusyLevelSdlGeometry(benchmark::State& state) { BusyFrames(state, false); }
BENCHMARK(BM_RenderBusyLevelSdlGeometry)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

namespace {

void BM_RenderRasterTriangles(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-10.0f, 550.0f), y(-10.0f, 970.0f), size(2.0f, 40.0f);
    const auto colour = [&random](Uint8 alpha) {
        return SDL_Color{static_cast<Uint8>(random() & 255), static_cast<Uint8>(random() & 255), static_cast<Uint8>(random() & 255), alpha};
    };
    for (int t = 0; t < 12000; ++t) {
        const float cx = x(random), cy = y(random), r = size(random);
        const SDL_FPoint p[3] = {{cx, cy - r}, {cx + r * 0.9f, cy + r * 0.6f}, {cx - r * 0.8f, cy + r * 0.5f}};
        SDL_Color c[3];
        switch (t % 4) {
            case 0: c[0] = colour(255), c[1] = colour(200), c[2] = colour(120); break;  // gradient
            case 1: c[0] = c[1] = c[2] = colour(255), c[2].a = 0; break;                 // edge ramp
            case 2: c[0] = c[1] = c[2] = colour(140); break;                             // see-through
            default: c[0] = c[1] = c[2] = colour(255); break;                            // solid
        }
        for (int i = 0; i < 3; ++i) {
            indices.push_back(static_cast<int>(vertices.size()));
            vertices.push_back({p[i], c[i], {0, 0}});
        }
    }
    Platform::Render::SoftwareRaster raster(1);
    for (auto _ : state) {
        raster.Triangles(surface, vertices.data(), indices.data(), indices.size(), true, SDL_Rect{0, 0, 540, 960});
        benchmark::DoNotOptimize(surface->pixels);
    }
    state.counters["triangles"] = static_cast<double>(indices.size() / 3);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_RenderRasterTriangles)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(2.0);

}  // namespace
