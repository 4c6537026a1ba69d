// The ad stack's work per frame while nothing happens: banner on screen, one interstitial and
// one rewarded video loaded, no show under way. Budget: 5 µs a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "Brio/Scripts/AdsManager.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/AdsSdk.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kBudgetNs = 5000;

struct IdleAds {
    Platform::Engine::LogCapture log;
    std::filesystem::path dir;
    std::unique_ptr<Platform::Engine::World> world;
    IdleAds() {
        dir = std::filesystem::temp_directory_path() /
              ("coverun-ads-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(dir);
        Platform::Application::Paths::SetDataDir(dir);
        Platform::Application::BuildSettings::ResetForTests();
        world = std::make_unique<Platform::Engine::World>();
        Platform::Packages::AdsSettings s;
        s.banner.loadLatency = s.interstitial.loadLatency = s.rewarded.loadLatency = 0.1f;
        world->Service<Platform::Packages::AdsSdk>().ApplySettings(s);
        auto* ads = Platform::Engine::GameObject::Create("AdsManager")->AddComponent<Brio::AdsManager>();
        world->Frame(kFrame);
        ads->Initialize("3f9a1c7e5b2d4e68", "a1b2c3d4e5f60718", "7c0de5f1a9b83e42", Brio::InterstitialLogicType::OnLevelStart);
        ads->ShowBannerAd();
        for (int i = 0; i < 60; ++i) world->Frame(kFrame);
    }
    ~IdleAds() {
        world.reset();
        Platform::Application::Paths::SetDataDir({});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void Check(benchmark::State& state, double nsPerFrame) {
    state.counters["ns_per_frame"] = nsPerFrame;
    if (nsPerFrame > kBudgetNs) {
        fprintf(stderr, "idle ns per frame %.1f\n", nsPerFrame);
        state.SkipWithError("idle ad work over 5 us a frame");
    }
}

// What the SDK does each frame for an idle game (the manager itself has no per-frame hook).
void BM_AdsIdleSdkFrame(benchmark::State& state) {
    IdleAds idle;
    auto& sdk = idle.world->Service<Platform::Packages::AdsSdk>();
    if (!sdk.IsBannerShowing() || sdk.PendingCount() != 0) {
        state.SkipWithError("the ad stack did not settle");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    long long frames = 0;
    // Many frames per iteration, so one cold first call does not stand for the rest.
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) sdk.OnLateTimers(kFrame, kFrame);
        frames += 1000;
    }
    state.SetItemsProcessed(frames);
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    Check(state, ns / static_cast<double>(std::max(1LL, frames)));
}
BENCHMARK(BM_AdsIdleSdkFrame);

// A whole frame of a world that holds only the idle ad stack and its banner canvas: the
// upper bound of what ads add to a frame, UI routing of the banner included.
void BM_AdsIdleWorldFrame(benchmark::State& state) {
    IdleAds idle;
    for (auto _ : state) idle.world->Frame(kFrame);
    state.counters["objects"] = static_cast<double>(idle.world->ObjectCount());
}
BENCHMARK(BM_AdsIdleWorldFrame);

}  // namespace
