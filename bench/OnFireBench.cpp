// The on-fire alert while its icons arrive: ten 512x512 icons answered at once by a loopback
// server, the canvas drawn every frame. Decoding runs on the web layer's worker and the frame
// only registers the pixels and uploads the texture, so no frame may take longer than 8 ms.
// Reports the frame-time histograms (the main thread's CPU time per frame, which is what the
// frame costs, and wall time, which a loaded machine inflates); a frame costing more than 8 ms
// fails the benchmark. The decode of one icon
// on its own is measured too: that is what each frame would have paid on the main thread.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <ctime>

#include "Brio/Scripts/OnFireImageLoader.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/World.h"
#include "Platform/Render/OffscreenRenderer.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/Web/Texture2D.h"
#include "devserver/IconPainter.h"

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of this thread: what the frame itself costs, without the time the system gave to
// other processes (a shared build machine preempts the loop often).
double ThreadMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}
using Platform::Engine::GameObject;

constexpr int kIcons = 10;
constexpr int kSide = 512;
constexpr double kFrameBudgetMs = 8.0;

std::string IconPng(int i) {
    return Devserver::IconPainter::EncodePng(kSide, kSide, Devserver::IconPainter::Paint("game-" + std::to_string(i), kSide));
}

class IconPeer {
public:
    IconPeer() {
        for (int i = 0; i < kIcons; ++i) {
            server_.Get("/icon" + std::to_string(i) + ".png",
                        [png = IconPng(i)](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
        }
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~IconPeer() {
        server_.stop();
        thread_.join();
    }
    std::string Url(int i) const { return "http://127.0.0.1:" + std::to_string(port_) + "/icon" + std::to_string(i) + ".png"; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// `load` false: the same canvas with its placeholders only, for the frame time without icons.
void RunIconFrames(benchmark::State& state, bool load) {
    IconPeer peer;
    std::vector<double> frames;
    std::vector<double> logic;  // the world's frame alone, without drawing
    std::vector<double> cpu;    // the whole frame in this thread's CPU time
    std::size_t loaded = 0;
    for (auto _ : state) {
        Platform::Engine::World world;
        Platform::UI::Canvas::SetViewportSize(540, 960);
        GameObject* root = GameObject::Create("OnFireBenchCanvas");
        root->AddComponent<Platform::UI::Canvas>();
        auto* rootRect = root->AddComponent<Platform::UI::RectTransform>();
        rootRect->anchorMin = {0, 0};
        rootRect->anchorMax = {1, 1};
        std::vector<OnFireImageLoader*> loaders;
        for (int i = 0; i < kIcons; ++i) {
            GameObject* go = GameObject::Create("Icon" + std::to_string(i), root);
            auto* r = go->AddComponent<Platform::UI::RectTransform>();
            r->anchoredPosition = {-270.0f + 270.0f * static_cast<float>(i % 3), 700.0f - 300.0f * static_cast<float>(i / 3)};
            r->sizeDelta = {240, 240};
            go->AddComponent<Platform::UI::Image>()->color = Platform::Engine::Color::White();
            loaders.push_back(go->AddComponent<OnFireImageLoader>());
        }
        Platform::Render::OffscreenRenderer screen(540, 960);
        if (!screen.Ok()) {
            state.SkipWithError("no offscreen surface");
            return;
        }
        world.Frame(1.0f / 60.0f);
        screen.Render(world);  // the placeholder art and fonts are warm before timing starts
        for (int i = 0; i < kIcons; ++i) loaders[static_cast<std::size_t>(i)]->Load(load ? peer.Url(i) : "http://127.0.0.1:1/none.png");
        const auto begin = Clock::now();
        for (int n = 0;; ++n) {
            const auto t0 = Clock::now();
            const double c0 = ThreadMs();
            world.Frame(1.0f / 60.0f);
            logic.push_back(ThreadMs() - c0);
            screen.Render(world);
            cpu.push_back(ThreadMs() - c0);
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (load && std::none_of(loaders.begin(), loaders.end(), [](auto* l) { return l->IsLoading(); })) break;
            if (!load && n >= 100) break;
            if (Clock::now() - begin > std::chrono::seconds(20)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Two more frames: the last icons' textures are made when first drawn.
        for (int k = 0; k < 2; ++k) {
            const auto t0 = Clock::now();
            const double c0 = ThreadMs();
            world.Frame(1.0f / 60.0f);
            screen.Render(world);
            cpu.push_back(ThreadMs() - c0);
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        for (auto* l : loaders) loaded += l->CurrentSprite() != OnFireImageLoader::PLACEHOLDER_SPRITE ? 1 : 0;
    }
    // Histograms: "cpu<" the frame's own cost on the main thread, "wall<" as the clock saw it.
    const auto histogram = [&](std::vector<double>& v, const char* prefix) {
        std::sort(v.begin(), v.end());
        const double edges[] = {1.0, 2.0, 4.0, 6.0, kFrameBudgetMs, 1e9};
        std::size_t below = 0;
        for (double edge : edges) {
            const auto n = static_cast<std::size_t>(std::lower_bound(v.begin(), v.end(), edge) - v.begin());
            char name[40];
            if (edge > 1e8) {
                std::snprintf(name, sizeof name, "%s>%.0fms", prefix, kFrameBudgetMs);
            } else {
                std::snprintf(name, sizeof name, "%s<%.0fms", prefix, edge);
            }
            state.counters[name] = static_cast<double>(n - below);
            below = n;
        }
    };
    histogram(cpu, "cpu");
    histogram(frames, "wall");
    std::sort(logic.begin(), logic.end());
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["cpu_max_ms"] = cpu.empty() ? 0 : cpu.back();
    state.counters["world_cpu_max_ms"] = logic.empty() ? 0 : logic.back();
    state.counters["wall_max_ms"] = frames.empty() ? 0 : frames.back();
    state.counters["icons_shown"] = static_cast<double>(loaded);
    Platform::UI::Canvas::SetViewportSize(Platform::UI::Canvas::REFERENCE_WIDTH, Platform::UI::Canvas::REFERENCE_HEIGHT);
    if (!load) return;
    if (loaded != static_cast<std::size_t>(kIcons) * static_cast<std::size_t>(state.iterations())) state.SkipWithError("not every icon arrived");
    if (!cpu.empty() && cpu.back() > kFrameBudgetMs) {
        static std::string why;
        why = "a frame cost " + std::to_string(cpu.back()) + " ms of main-thread time (budget 8 ms; world part at most " +
              std::to_string(logic.back()) + " ms)";
        state.SkipWithError(why.c_str());
    }
}
void BM_OnFireFramesWhileTenIconsArrive(benchmark::State& state) { RunIconFrames(state, true); }
BENCHMARK(BM_OnFireFramesWhileTenIconsArrive)->Iterations(3)->Unit(benchmark::kMillisecond);
void BM_OnFireFramesPlaceholdersOnly(benchmark::State& state) { RunIconFrames(state, false); }
BENCHMARK(BM_OnFireFramesPlaceholdersOnly)->Iterations(3)->Unit(benchmark::kMillisecond);

// What decoding one icon costs on whichever thread does it.
void BM_OnFireDecodeIcon512(benchmark::State& state) {
    const std::string png = IconPng(0);
    for (auto _ : state) {
        std::string error;
        auto texture = Platform::Web::Texture2D::Decode(png, error, 1024);
        benchmark::DoNotOptimize(texture);
        if (!texture) state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_OnFireDecodeIcon512)->Unit(benchmark::kMillisecond);

}  // namespace
