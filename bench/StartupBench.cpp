// The cold start's own work, from an app that does not exist yet to a main menu that takes
// input, without the loading screen's mandated waits (2 s minimum, 0.6 s fade): the app's
// start (settings, levels, systems), the frames that fetch the remote configuration (a local
// file, so the figure is the game's and not a network's), build the game scene and the first
// level, and every frame shown during the waits. Target: at most 150 ms.
//
// The ten-minute heartbeat figure runs the whole headless game for 600 s of game time and
// counts "two_min_event" per 120 s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>
#include <fstream>
#include <random>
#include <string>

#include "App/GameApp.h"
#include "App/HeadlessDriver.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Game/Scripts/LevelsSystem/LevelsFile.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/RemoteConfig.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/TemplateCore/LoadingScreen.h"
#include "Platform/TemplateCore/SaveController.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double TARGET_MS = 150.0;

fs::path TempDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    return dir;
}

void ResetProcessState() {
    Platform::Packages::RemoteConfig::Instance().ResetForTests();
    Platform::TemplateCore::SaveController::ResetForTests();
    Platform::Prefs::Prefs::ResetForTests();
    Platform::Application::BuildSettings::ResetForTests();
}

void BM_ColdStartToMainMenu(benchmark::State& state) {
    Platform::Engine::Log::SetStderr(false);
    const fs::path root = TempDir("coverun-startbench");
    {
        std::ofstream(root / "remote_config.json") << "{\"ad_setup\":\"{}\"}";
        std::ofstream(root / "settings.json") << "{\"remote_config_url\":\"" << (root / "remote_config.json").string() << "\"}";
    }
    double startMs = 0, readyMs = 0, menuMs = 0, waitFrameUs = 0;
    int runs = 0;
    bool failed = false;
    for (auto _ : state) {
        state.PauseTiming();
        ResetProcessState();
        const fs::path data = root / ("data" + std::to_string(runs));
        App::Options o;
        o.headless = true;
        o.seed = 3;
        o.dataDir = data.string();
        o.settings = (root / "settings.json").string();
        state.ResumeTiming();

        const auto t0 = Clock::now();
        App::GameApp app(o);
        failed |= !app.Start();
        const auto t1 = Clock::now();
        // Frames as fast as they come: real time passes for the fetch's worker between them.
        int frames = 0;
        double readyAt = 0;
        while (!failed && !app.MenuReady() && frames < 2000) {
            app.Frame(1.0f / 60.0f);
            ++frames;
            if (readyAt == 0 && Platform::TemplateCore::LoadingScreen::IsReadyToHide()) readyAt = app.StartupWorkMs();
        }
        failed |= !app.MenuReady();
        startMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        readyMs += readyAt;
        menuMs += app.StartupWorkMs();
        waitFrameUs += (app.StartupWorkMs() - readyAt) * 1000.0 / std::max(1, frames);

        state.PauseTiming();
        app.Shutdown();
        ++runs;
        state.ResumeTiming();
    }
    const double n = std::max(1, runs);
    state.counters["start_ms"] = startMs / n;
    state.counters["game_ready_ms"] = readyMs / n;
    state.counters["work_ms"] = menuMs / n;
    state.counters["wait_frame_us"] = waitFrameUs / n;
    ResetProcessState();
    Platform::Application::Paths::SetDataDir({});
    Platform::Engine::Log::SetStderr(true);
    std::error_code ec;
    fs::remove_all(root, ec);
    if (failed) state.SkipWithError("the game did not reach its menu");
    else if (menuMs / n > TARGET_MS) state.SkipWithError(("the cold start took " + std::to_string(menuMs / n) + " ms of work, over the 150 ms target").c_str());
}
BENCHMARK(BM_ColdStartToMainMenu)->Unit(benchmark::kMillisecond)->Iterations(10);

// The largest read of the start: the levels file of the build.
void BM_StartupLevelsFileLoad(benchmark::State& state) {
    const fs::path file = Kestrel::CoveRun::LevelsFile::DefaultPath();
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
    for (auto _ : state) {
        auto levels = Kestrel::CoveRun::LevelsFile::Load(file);
        benchmark::DoNotOptimize(levels);
        if (!levels.Ok()) state.SkipWithError("the levels file does not load");
    }
}
BENCHMARK(BM_StartupLevelsFileLoad)->Unit(benchmark::kMillisecond);

// Ten minutes of headless play after a tap-to-play at 3 s: one beat per 120 s of game time,
// the first 120 s after the level started, at 300 times real time or faster.
void BM_HeartbeatOverTenMinutesHeadless(benchmark::State& state) {
    constexpr double kRunSeconds = 3.0 + 600.0 + 0.5;
    Platform::Engine::Log::SetStderr(false);
    const fs::path root = TempDir("coverun-heartbeatbench");
    std::ofstream(root / "script.jsonl") << "{\"t\":3.0,\"click\":\"TapToPlayButton\"}\n";
    double beats = 0, firstBeatAfterStart = 0, maxSpacingError = 0, wallSeconds = 0;
    bool failed = false;
    for (auto _ : state) {
        ResetProcessState();
        App::Options o;
        o.headless = true;
        o.seed = 5;
        o.seconds = kRunSeconds;
        o.dataDir = (root / "data").string();
        o.script = (root / "script.jsonl").string();
        o.journal = (root / "journal.jsonl").string();
        const auto t0 = Clock::now();
        failed |= App::HeadlessDriver::Run(o) != 0;
        wallSeconds = std::chrono::duration<double>(Clock::now() - t0).count();

        state.PauseTiming();
        std::ifstream journal(root / "journal.jsonl");
        std::string line;
        double started = -1;
        std::vector<double> times;
        while (std::getline(journal, line)) {
            const auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_object()) continue;
            if (started < 0 && j.value("event", "") == "page_shown" && j.value("page", "") == "UIGame") started = j["t"].get<double>();
            if (j.value("event", "") == "analytics" && j.value("name", "") == "two_min_event") times.push_back(j["t"].get<double>());
        }
        beats = static_cast<double>(times.size());
        firstBeatAfterStart = times.empty() || started < 0 ? -1 : times[0] - started;
        maxSpacingError = 0;
        for (std::size_t i = 1; i < times.size(); ++i) maxSpacingError = std::max(maxSpacingError, std::abs(times[i] - times[i - 1] - 120.0));
        const double due = started < 0 ? -1 : std::floor((kRunSeconds - started) / 120.0);
        failed |= started < 0 || beats != due || std::abs(firstBeatAfterStart - 120.0) > 1.0 / 30.0;
        state.ResumeTiming();
    }
    state.counters["beats"] = beats;
    state.counters["first_beat_after_start_s"] = firstBeatAfterStart;
    state.counters["max_spacing_error_s"] = maxSpacingError;
    state.counters["speedup_x"] = wallSeconds > 0 ? kRunSeconds / wallSeconds : 0;
    Platform::Engine::Log::SetStderr(true);
    std::error_code ec;
    fs::remove_all(root, ec);
    if (failed) state.SkipWithError("the heartbeat was not one per 120 s of game time");
    else if (wallSeconds > 2.0) state.SkipWithError("ten minutes of play took longer than 2 s: under 300x real time");
}
BENCHMARK(BM_HeartbeatOverTenMinutesHeadless)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
