// The devserver under load: 2,000 valid "/pre_ads" requests from 16 concurrent clients on
// loopback (keep-alive connections, bodies sealed beforehand). Every request must be answered
// 200 with signed data and recorded; reports requests per second and latency percentiles.
// Argument: the RSA key size (2048 for the tests' keys, 8192 for the real ones; the 8192-bit
// pairs are made once and kept under the temp directory, since making them takes a while).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "../tests/tools/devserver/ClientEnvelope.h"
#include "../tests/tools/devserver/IdleConnections.h"
#include "tests/Support/TestDevServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

// Sizes the bodies and latencies vectors and serves as the expected total in the final check, so
// all of them follow when it changes.
constexpr int kRequests = 2000;
constexpr int kClients = 16;

// Returns a key directory that outlives the run. The key size is part of its name, so 2048 gives
// "coverun-devserver-bench-keys-2048" and the two sizes never share files. An existing
// secrets.json counts as proof that the keys are there; otherwise KeyStore::Open fills the
// directory, and a non-empty string from it is an error, thrown here.
fs::path KeysFor(int bits) {
    const fs::path dir = fs::temp_directory_path() / ("coverun-devserver-bench-keys-" + std::to_string(bits));
    if (!fs::exists(dir / "secrets.json")) {
        Devserver::KeyStore keys;
        if (std::string e = keys.Open(dir, bits, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }); !e.empty()) {
            throw std::runtime_error(e);
        }
    }
    return dir;
}

void BM_DevserverPreAdsUnderLoad(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0));
    const fs::path keys = KeysFor(bits);
    const fs::path stateDir = DevserverTest::UniqueTempDir("coverun-devserver-bench");
    // The server gets a copy of the keys, because stateDir is deleted at the end while the key
    // directory has to stay for the next run.
    fs::copy(keys / "keys", stateDir / "keys", fs::copy_options::recursive);
    fs::copy_file(keys / "secrets.json", stateDir / "secrets.json");
    Devserver::DevServerOptions o;
    // With port 0 the system picks a free port, which is why the clients ask server.Port() for the
    // real one.
    o.port = 0;
    o.stateDir = stateDir;
    o.keyBits = bits;
    o.quiet = true;
    Devserver::DevServer server(o);
    if (std::string e = server.Start(); !e.empty()) {
        state.SkipWithError(e.c_str());
        return;
    }
    const std::string token = server.Keys().GetSecrets().apiToken;
    std::vector<std::string> bodies;
    for (int i = 0; i < kRequests; ++i) {
        // The remainder spreads the 2,000 requests over 50 user ids, 40 requests each. The outer
        // "user" repeats the sealed user_id.
        const Json inner = {{"user_id", "player-" + std::to_string(i % 50)}, {"ref_code", "REF"}, {"country", "FR"}, {"currency", "USD"},
                            {"reward", 0.001 * i}, {"event_id", "3f9a1c7e5b2d4e68"}, {"on_fire", false}};
        bodies.push_back(Json{{"user", inner["user_id"]}, {"data", ClientEnvelope::Seal(server.Keys().ClientPublicPem(), inner.dump())}}.dump());
    }

    // Sized up front so that each client thread writes only the slots it has claimed, which needs
    // no lock and never reallocates.
    std::vector<double> latencies(kRequests);
    std::atomic<int> next{0}, ok{0}, failures{0};
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&] {
                httplib::Client client("127.0.0.1", server.Port());
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);  // as the game's client does; else delayed ACKs add 40 ms
                client.set_read_timeout(60, 0);
                httplib::Headers headers{{"x-api-token", token}};
                // The atomic counter hands every index to exactly one client. Each client stops on
                // its first index past the end, so the counter finishes at 2016. It is not reset
                // between iterations.
                for (int i = next++; i < kRequests; i = next++) {
                    const auto t0 = Clock::now();
                    auto r = client.Post("/pre_ads", headers, bodies[static_cast<std::size_t>(i)], "application/json");
                    latencies[static_cast<std::size_t>(i)] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                    // The test of r comes first because a transport failure leaves no response to
                    // dereference. A 200 without "data" counts as a failure.
                    if (r && r->status == 200 && Json::parse(r->body).contains("data")) {
                        ++ok;
                    } else if (failures++ < 5) {
                        // Only the first five failures are printed; later ones still raise the
                        // counter.
                        std::fprintf(stderr, "request %d: %s\n", i, r ? (std::to_string(r->status) + " " + r->body).c_str() : httplib::to_string(r.error()).c_str());
                    }
                }
            });
        }
        // Joining before the clock is read makes the time cover the slowest client, and makes
        // latencies readable without synchronization.
        for (auto& t : clients) t.join();
        seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    }
    const auto recorded = server.Records().Count("/pre_ads", "ok");
    std::sort(latencies.begin(), latencies.end());
    state.counters["requests_per_s"] = kRequests / seconds;
    // After the sort, p50 is index 1000 and p99 is index 1980, with 19 slower requests above it.
    state.counters["p50_ms"] = latencies[kRequests / 2];
    state.counters["p99_ms"] = latencies[kRequests * 99 / 100];
    state.counters["max_ms"] = latencies.back();
    state.counters["answered_ok"] = ok.load();
    state.counters["recorded"] = static_cast<double>(recorded);
    server.Stop();
    std::error_code ec;
    fs::remove_all(stateDir, ec);
    if (ok.load() != kRequests || recorded != kRequests) state.SkipWithError("a request was lost or not recorded");
}
// One iteration, since a second would find the request counter used up and send nothing. Real time
// is used because the work happens on other threads while this one waits in join.
BENCHMARK(BM_DevserverPreAdsUnderLoad)->Arg(2048)->Arg(8192)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// How long a request waits behind 1000 idle connections (the soak's figure: 100 ms at most).
// 20 requests, each on a fresh connection as a new client would come.
void BM_DevserverAnswerBehind1000IdleConnections(benchmark::State& state) {
    DevserverTest::TestDevServer server;
    DevserverTest::IdleConnections idle(server.Server().Port(), 1000);
    if (idle.Open() != 1000) state.SkipWithError("could not open 1000 connections");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<double> ms;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            httplib::Client client("127.0.0.1", server.Server().Port());
            client.set_read_timeout(10, 0);
            // The client connects on its first request, so the measured time includes setting up
            // the connection as well as the answer.
            const auto t0 = Clock::now();
            const auto answer = client.Get("/remote-config");
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (!answer || answer->status != 200) state.SkipWithError("a request was not answered");
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
    state.counters["idle_connections"] = idle.Open();
}
BENCHMARK(BM_DevserverAnswerBehind1000IdleConnections)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
