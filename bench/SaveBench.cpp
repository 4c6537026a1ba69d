// One atomic save of a save store of a few dozen objects, on the real disk (fsync included).
// Target: at most 2 ms per save.
#include <benchmark/benchmark.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Platform/Engine/Log.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/SaveInt.h"
#include "Platform/TemplateCore/SaveString.h"

namespace {

using Platform::TemplateCore::SaveController;
using Platform::TemplateCore::SaveInt;
using Platform::TemplateCore::SaveString;

constexpr double TARGET_MS = 2.0;  // per save, milliseconds

void BM_SaveStoreAtomicSave(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("coverun-savebench-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    struct statfs disk {};
    if (::statfs(dir.c_str(), &disk) == 0 && disk.f_type == TMPFS_MAGIC) state.SetLabel("tmpfs, not a real disk: set TMPDIR");
    Platform::Engine::Log::SetStderr(false);  // one info line per save

    SaveController::ResetForTests(dir);
    SaveController::Init(false, false, -1);
    SaveInt& level = SaveController::GetSaveObject<SaveInt>("Level Number");
    SaveController::GetSaveObject<SaveInt>("currency:0").Value = 1250;
    for (int i = 0; i < 30; ++i) SaveController::GetSaveObject<SaveInt>("skin:" + std::to_string(i)).Value = i % 2;
    for (int i = 0; i < 6; ++i) SaveController::GetSaveObject<SaveString>("selected:" + std::to_string(i)).Value = "Boat " + std::to_string(i);

    std::vector<double> samplesMs;
    bool failed = false;
    for (auto _ : state) {
        level.Value += 1;
        SaveController::MarkAsSaveIsRequired();
        const auto start = std::chrono::steady_clock::now();
        failed |= !SaveController::Save();
        samplesMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }

    // The median is the figure held against the target: a flush of a shared disk can stall
    // behind other programs' writes, which the p99 shows.
    std::sort(samplesMs.begin(), samplesMs.end());
    auto at = [&](double q) { return samplesMs.empty() ? 0.0 : samplesMs[static_cast<std::size_t>(q * static_cast<double>(samplesMs.size() - 1))]; };
    const double medianMs = at(0.5);
    state.counters["objects"] = 38;
    state.counters["p50_ms"] = medianMs;
    state.counters["p99_ms"] = at(0.99);
    SaveController::ResetForTests();
    Platform::Engine::Log::SetStderr(true);
    fs::remove_all(dir);
    if (failed) state.SkipWithError("a save failed");
    else if (medianMs > TARGET_MS) state.SkipWithError(("median save took " + std::to_string(medianMs) + " ms, over the 2 ms target").c_str());
}
BENCHMARK(BM_SaveStoreAtomicSave)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
