// One interstitial occasion's decision with every read it makes: the hub store (SQLite, through
// the desktop plug-in) twice, the preferences, the remote configuration documents and the SDK's
// readiness. Budget: 300 µs an occasion.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Brio/Scripts/AdsManager.h"
#include "Brio/Scripts/InterstitialPacing.h"
#include "Brio/Scripts/ConfigurationManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Platform/AndroidBridge/Desktop/DesktopJavaRuntime.h"
#include "Platform/AndroidBridge/Desktop/HubStore.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/AdsSdk.h"
#include "Platform/Packages/RemoteConfig.h"
#include "Platform/Prefs/Prefs.h"

namespace {

using Platform::AndroidBridge::Desktop::HubStore;
using Platform::Prefs::Prefs;

constexpr float kFrame = 1.0f / 60.0f;
// Held in nanoseconds because Check compares it with a nanosecond mean; the counter and the
// messages show microseconds, so 300,000 here reads as 300 there.
constexpr double kBudgetNs = 300'000;
// The adjacent raw strings join into one JSON document, so every piece but the last has to end
// with its own comma inside the literal.
constexpr const char* kAdSetup =
    R"({"Is inter before level enabled":true,"Inter interval":30,"Inter CPM drop multiplier":3,"Min inter number before CPM":3,)"
    R"("Inter shutdown period":600,"Game on fire period":1800,"Game shutdown period":3600,"isRewardedEnabled":true,)"
    R"("On fire alert enabled":true,"On fire alert spot skip counter":2,"On fire default alert":"games",)"
    R"("On fire additional alert":"tasks","On fire additional alert frequency":3})";

// The start-up managers over a hub store that lists four games, with an interstitial loaded.
struct PacingScene {
    std::filesystem::path dir;
    std::unique_ptr<Platform::Engine::World> world;
    // Borrowed: the component lives in `world` and the pointer is dead once that is reset.
    Brio::AdsManager* ads = nullptr;

    // The order matters: the data directory is set before the preferences open in it, the shared
    // singletons are reset before they are filled, and the store is written before the managers
    // exist to read it.
    explicit PacingScene(bool otherGameOnFire) {
        Platform::Engine::Log::SetStderr(false);
        // The clock's tick count gives each scene a directory of its own. The benchmark library
        // may call one benchmark function several times while it settles on an iteration count,
        // and each call builds a new scene.
        dir = std::filesystem::temp_directory_path() /
              ("coverun-pacing-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(dir);
        Platform::Application::Paths::SetDataDir(dir);
        Platform::Application::BuildSettings::ResetForTests();
        Platform::AndroidBridge::Desktop::DesktopJavaRuntime::Instance().RestoreBuildClasses();
        Prefs::ResetForTests();
        Prefs::Open(dir);
        auto& remote = Platform::Packages::RemoteConfig::Instance();
        remote.ResetForTests();
        remote.SetStateFile(dir / "remote_config_state.json");
        remote.SetDefaults({{"ad_setup", kAdSetup}});
        {
            // The inner block closes this store handle before the world and its managers are
            // created, so the set-up's own connection is not open during the measurement.
            HubStore store(HubStore::DefaultPath(), HubStore::Access::Create, HubStore::TOOL_BUSY_TIMEOUT);
            store.ImportGames(HubStore::ParseGameList(
                R"([{"bundle":"com.ferrox.coverun"},{"bundle":"com.ferrox.troopblaster"},{"bundle":"com.ferrox.a"},{"bundle":"com.ferrox.b"}])"));
            if (otherGameOnFire) store.SetFire("com.ferrox.troopblaster", std::nullopt, "hublo");
        }
        // The pause runs: the occasion reads everything and starts nothing.
        Prefs::SetString(Brio::InterstitialPacing::NEXT_INTERSTITIAL_KEY, std::to_string(Brio::InterstitialPacing::UnixNow() + 3600));

        world = std::make_unique<Platform::Engine::World>();
        Platform::Packages::AdsSettings s;
        // One value for all three ad kinds. At 0.1 s a load takes a tenth of the second of frames
        // run at the end of this constructor.
        s.banner.loadLatency = s.interstitial.loadLatency = s.rewarded.loadLatency = 0.1f;
        world->Service<Platform::Packages::AdsSdk>().ApplySettings(s);
        Platform::Engine::GameObject::Create("ConfigurationManager")->AddComponent<Brio::ConfigurationManager>();
        Platform::Engine::GameObject::Create("HubloDataManager")->AddComponent<Brio::HubloDataManager>();
        ads = Platform::Engine::GameObject::Create("AdsManager")->AddComponent<Brio::AdsManager>();
        world->Frame(kFrame);
        ads->Initialize("3f9a1c7e5b2d4e68", "a1b2c3d4e5f60718", "7c0de5f1a9b83e42", Brio::InterstitialLogicType::OnLevelStart);
        // 60 frames of 1/60 s make one second of world time, which lets the loads finish before
        // any occasion is timed.
        for (int i = 0; i < 60; ++i) world->Frame(kFrame);
    }
    // Tears down in reverse: the world goes first, while the preferences and configuration its
    // managers use are still there. Left to the member's own destructor, it would outlive this
    // body and the directory with it.
    ~PacingScene() {
        world.reset();
        Prefs::ResetForTests();
        Platform::Packages::RemoteConfig::Instance().ResetForTests();
        Platform::Application::Paths::SetDataDir({});
        // The error code form does not throw, which matters in a destructor; a directory that
        // can't be removed is just left behind.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Stores the counter before judging, so a failed run has had its figure recorded too. The limit
// itself passes: 300,000 ns is accepted, while 312,500 ns gives a counter of 312.5 and an error.
void Check(benchmark::State& state, double nsPerOccasion) {
    state.counters["us_per_occasion"] = nsPerOccasion / 1000.0;
    if (nsPerOccasion > kBudgetNs) {
        fprintf(stderr, "pacing occasion %.1f us\n", nsPerOccasion / 1000.0);
        state.SkipWithError("an interstitial occasion's decision takes over 300 us");
    }
}

// Builds the scene outside the measured part, then times the whole loop with its own clock, since
// Check needs a figure while the benchmark function is still running. What is judged is the mean
// over the iterations, not the slowest occasion.
void Run(benchmark::State& state, bool otherGameOnFire) {
    PacingScene scene(otherGameOnFire);
    const auto start = std::chrono::steady_clock::now();
    // The pause was set an hour ahead, so it outlasts the loop and the iterations meet the same
    // refusal instead of one of them starting an ad.
    for (auto _ : state) scene.ads->ShowInterstitialAdsIfNeeded();
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    // With no iterations the mean is taken as 0, which avoids the division and passes the check.
    Check(state, state.iterations() ? ns / static_cast<double>(state.iterations()) : 0);
}

// No game on fire: the lift and the alert rule each ask the hub, then the permission reads the
// settings and the pause key and refuses.
void BM_PacingOccasionPaused(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_PacingOccasionPaused)->Unit(benchmark::kMicrosecond);

// Another game on fire: the alert rule also reads its settings and writes its counters.
void BM_PacingOccasionOtherGameOnFire(benchmark::State& state) { Run(state, true); }
// The scene differs from the paused one only by the fire entry in the store, so the gap between
// the two results is the price of the alert rule's extra work.
BENCHMARK(BM_PacingOccasionOtherGameOnFire)->Unit(benchmark::kMicrosecond);

}  // namespace
