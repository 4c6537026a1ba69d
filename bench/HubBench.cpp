// The hub's hot paths, each held against its target (median per call):
//   a typed setting read from an activated "ad_setup" document (fetch text, rewrite, parse): 20 us
//   a plug-in call that reads the hub store (bridge, fresh SQLite connection, query):        200 us
//   "encrypt" of a 1 KB body with an 8192-bit key, through the plug-in:                      5 ms
//   "decrypt" (signature verification) of a 1 KB answer with an 8192-bit key:                2 ms
// The 8192-bit key pair is made once per run (that alone takes several seconds).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Brio/Scripts/ConfigurationManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Platform/AndroidBridge/Desktop/HubCipher.h"
#include "Platform/AndroidBridge/Desktop/HubStore.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/RemoteConfig.h"

namespace {

namespace fs = std::filesystem;
using Platform::AndroidBridge::Desktop::HubCipher;
using Platform::AndroidBridge::Desktop::HubStore;
using Platform::Packages::RemoteConfig;

class ScratchDir {
public:
    ScratchDir() : path_(fs::temp_directory_path() / ("coverun-hubbench-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

const HubCipher::KeyPair& Keys8192() {
    static const HubCipher::KeyPair keys = [] {
        std::fprintf(stderr, "Making an 8192-bit RSA key pair for the cipher benchmarks (this takes a while)...\n");
        return *HubCipher::GenerateKeyPair(8192);
    }();
    return keys;
}

std::string OneKilobyteBody() {
    std::string body = R"({"ref_code":"FRIEND-7","action":"cove_run_level_completed","on_fire":false,"multiplier":1,"pad":")";
    body += std::string(1024 - body.size() - 2, 'x');
    body += "\"}";
    return body;
}

// Times each call and holds the median against `targetMicros`.
// Google Benchmark probes with a run of one iteration first; only a run of enough calls
// is held against the target, after a few calls that warm caches and connections.
template <class Call>
void Measure(benchmark::State& state, double targetMicros, Call call) {
    constexpr std::size_t kJudgedRun = 20;
    std::vector<double> samples;
    bool ok = true;
    for (int i = 0; i < 3; ++i) ok &= call();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ok &= call();
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(samples.begin(), samples.end());
    auto at = [&](double q) { return samples.empty() ? 0.0 : samples[static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1))]; };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    if (!ok) state.SkipWithError("a call gave the wrong answer");
    else if (samples.size() >= kJudgedRun && at(0.5) > targetMicros) {
        state.SkipWithError(("median " + std::to_string(at(0.5)) + " us is over the target of " + std::to_string(targetMicros) + " us").c_str());
    }
}

void BM_TypedSettingFromActivatedAdSetup(benchmark::State& state) {
    ScratchDir dir;
    Platform::Engine::Log::SetStderr(false);
    RemoteConfig& service = RemoteConfig::Instance();
    service.ResetForTests();
    service.SetStateFile(dir.Path() / "remote_config_state.json");
    service.SetDefaults({});
    service.SetAddress((Platform::Application::Paths::AssetsDir() / "remote_config.json").string());
    bool fetched = false;
    service.FetchAsync(0, [&](auto) { fetched = true; });
    while (!fetched) {
        service.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    service.Activate();
    Platform::Engine::World world;
    auto* config = Platform::Engine::GameObject::Create("ConfigurationManager")->AddComponent<Brio::ConfigurationManager>();
    Measure(state, 20.0, [&] { return config->AdsInterstitialDelayDuration() == 30.0f; });
    service.ResetForTests();
    Platform::Engine::Log::SetStderr(true);
}
BENCHMARK(BM_TypedSettingFromActivatedAdSetup)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

void BM_PluginCallReadingTheHubStore(benchmark::State& state) {
    ScratchDir dir;
    Platform::Application::Paths::SetDataDir(dir.Path());
    {
        HubStore store(HubStore::DefaultPath(), HubStore::Access::Create, HubStore::TOOL_BUSY_TIMEOUT);
        store.SignIn("u-1234567", "FRIEND-7");
    }
    Measure(state, 200.0, [] { return Brio::HubloDataManager::GetUserID() == "u-1234567"; });
    Platform::Application::Paths::SetDataDir({});
}
BENCHMARK(BM_PluginCallReadingTheHubStore)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

void BM_Encrypt1KBWith8192BitKey(benchmark::State& state) {
    const std::string key = Keys8192().publicKeyPem;
    const std::string body = OneKilobyteBody();
    Measure(state, 5000.0, [&] {
        const auto sealed = Brio::HubloDataManager::GetEncryptedData(body, key);
        return sealed && !sealed->empty();
    });
    state.counters["key_pem_chars"] = static_cast<double>(key.size());
}
BENCHMARK(BM_Encrypt1KBWith8192BitKey)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

void BM_Decrypt1KBWith8192BitKey(benchmark::State& state) {
    const std::string key = Keys8192().publicKeyPem;
    const std::string body = OneKilobyteBody();
    const std::string signedText = *HubCipher::Sign(body, Keys8192().privateKeyPem);
    Measure(state, 2000.0, [&] { return Brio::HubloDataManager::GetDecryptedData(signedText, key) == body; });
}
BENCHMARK(BM_Decrypt1KBWith8192BitKey)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace
