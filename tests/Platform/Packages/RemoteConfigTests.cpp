// The remote-configuration service against real files and real HTTP on a loopback port.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <vector>
#include <thread>

#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Application/Paths.h"
#include "Platform/Packages/RemoteConfig.h"
#include "Platform/Web/WebClient.h"
#include "Platform/Packages/RemoteConfigTestServer.h"
#include "Platform/Prefs/StoreTestDir.h"

namespace Platform::Packages {
namespace {

using Status = RemoteConfigFetchStatus;

class RemoteConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        service = std::make_unique<RemoteConfig>();
        service->SetStateFile(dir / "state.json");
        service->SetDefaults({{"ad_setup", "{\"shipped\":true}"}, {"apps", "[]"}});
        service->SetClock([this] { return now; });
    }

    // Fetches and waits (polling as the frame loop would) for the callback.
    Status Fetch(std::int64_t cacheExpiration = 0) {
        std::optional<Status> status;
        service->FetchAsync(cacheExpiration, [&](Status s) { status = s; });
        for (int i = 0; i < 1000 && !status; ++i) {
            service->Poll();
            if (!status) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(status) << "the fetch never completed";
        return status.value_or(Status::NoFetchYet);
    }

    StoreTest::TempDir dir;
    std::unique_ptr<RemoteConfig> service;
    std::int64_t now = 1'700'000'000;
};

TEST_F(RemoteConfigTest, AFetchedFileIsActivatedAndKeptAcrossRuns) {
    StoreTest::WriteText(dir / "doc.json", R"({"ad_setup":{"Inter interval":30,"On fire default alert":"tasks"},"apps":"[{\"bundle\":\"com.g.a\"}]","gone":null})");
    service->SetAddress((dir / "doc.json").string());
    EXPECT_EQ(service->Info().lastFetchStatus, Status::NoFetchYet);
    EXPECT_EQ(service->GetValue("ad_setup"), "{\"shipped\":true}") << "the in-app defaults before any fetch";

    EXPECT_EQ(Fetch(), Status::Success);
    EXPECT_EQ(service->GetValue("ad_setup"), "{\"shipped\":true}") << "fetched values wait for activation";
    EXPECT_TRUE(service->Activate());
    EXPECT_FALSE(service->Activate()) << "nothing new to activate";
    EXPECT_EQ(service->GetValue("ad_setup"), R"({"Inter interval":30,"On fire default alert":"tasks"})") << "nested documents keep their order";
    EXPECT_EQ(service->GetValue("apps"), R"([{"bundle":"com.g.a"}])");
    EXPECT_FALSE(service->GetValue("gone"));
    EXPECT_EQ(service->Info().lastFetchTime, now);
    EXPECT_EQ(service->Info().lastSuccessfulFetchTime, now);

    RemoteConfig nextRun;
    nextRun.SetDefaults({});
    nextRun.SetStateFile(dir / "state.json");
    EXPECT_EQ(nextRun.GetValue("apps"), R"([{"bundle":"com.g.a"}])");
    EXPECT_EQ(nextRun.Info().lastFetchStatus, Status::Success);
    EXPECT_EQ(nextRun.Info().lastFetchTime, now);
}

TEST_F(RemoteConfigTest, BadDocumentsFailTheFetchWithOneLineAndKeepTheValues) {
    StoreTest::WriteText(dir / "good.json", R"({"ad_setup":"{\"v\":1}"})");
    service->SetAddress((dir / "good.json").string());
    Fetch();
    service->Activate();

    const std::string huge = "{\"ad_setup\":\"" + std::string(RemoteConfig::MAX_DOCUMENT_BYTES, 'x') + "\"}";
    for (const std::string& bad : {std::string("not json"), std::string("[1,2]"), std::string("\"text\""), huge, std::string("{\"a\":")}) {
        StoreTest::WriteText(dir / "bad.json", bad);
        service->SetAddress((dir / "bad.json").string());
        Engine::LogCapture log;
        EXPECT_EQ(Fetch(), Status::Failure);
        EXPECT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries().at(0).level, Engine::LogLevel::Warning);
        EXPECT_FALSE(service->Activate());
        EXPECT_EQ(service->GetValue("ad_setup"), "{\"v\":1}");
    }
    service->SetAddress((dir / "missing.json").string());
    EXPECT_EQ(Fetch(), Status::Failure);
    EXPECT_EQ(service->GetValue("ad_setup"), "{\"v\":1}");
}

TEST_F(RemoteConfigTest, ADamagedStateFileIsSetAsideAndTheServiceStartsFromTheDefaults) {
    StoreTest::WriteText(dir / "state.json", "{\"activated\":{\"ad_setup\":12}");
    Engine::LogCapture log;
    RemoteConfig next;
    next.SetDefaults({{"ad_setup", "shipped"}});
    next.SetStateFile(dir / "state.json");
    EXPECT_EQ(next.GetValue("ad_setup"), "shipped");
    EXPECT_EQ(next.Info().lastFetchStatus, Status::NoFetchYet);
    EXPECT_EQ(dir.NamesContaining("state.json.corrupt").size(), 1u);
    EXPECT_EQ(log.CountContaining("[Remote Config]"), 1);
}

TEST_F(RemoteConfigTest, HttpFetchesHonourStatusThrottlingAndCacheExpiry) {
    RemoteConfigTesting::Server server;
    service->SetAddress(server.Address());

    server.Answer(200, R"({"ad_setup":"{\"Inter interval\":45}"})");
    EXPECT_EQ(Fetch(), Status::Success);
    EXPECT_TRUE(service->Activate());
    EXPECT_EQ(service->GetValue("ad_setup"), "{\"Inter interval\":45}");
    EXPECT_EQ(server.Requests(), 1);

    now += 100;
    EXPECT_EQ(Fetch(3600), Status::Success) << "within the cache expiry";
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_EQ(service->Info().lastFetchTime, now - 100);

    server.Answer(500, "oops");
    EXPECT_EQ(Fetch(0), Status::Failure);
    EXPECT_EQ(server.Requests(), 2);
    EXPECT_EQ(service->GetValue("ad_setup"), "{\"Inter interval\":45}");

    server.Answer(429, "slow down", "Retry-After: 120\r\n");
    EXPECT_EQ(Fetch(0), Status::Throttled);
    EXPECT_EQ(service->Info().throttledEndTime, now + 120);
    now += 60;
    EXPECT_EQ(Fetch(0), Status::Throttled) << "still throttled, answered without a request";
    EXPECT_EQ(server.Requests(), 3);
    EXPECT_EQ(service->Info().lastFetchStatus, Status::Throttled);
    now += 61;
    server.Answer(200, "{}");
    EXPECT_EQ(Fetch(0), Status::Success);
    EXPECT_EQ(server.Requests(), 4);

    server.Answer(200, "<html>maintenance</html>");
    EXPECT_EQ(Fetch(0), Status::Failure);

    server.Answer(429, "slow down", "Retry-After: 99999999\r\n");
    EXPECT_EQ(Fetch(0), Status::Throttled);
    EXPECT_EQ(service->Info().throttledEndTime, now + 86400) << "a day at most";
    now += 86401;
    server.Answer(429, "slow down", "Retry-After: Fri, 31 Dec 2027 23:59:59 GMT\r\n");
    EXPECT_EQ(Fetch(0), Status::Throttled);
    EXPECT_EQ(service->Info().throttledEndTime, now + RemoteConfig::DEFAULT_THROTTLE_SECONDS) << "a date reads as no delay";
}

TEST_F(RemoteConfigTest, ABodyBeyondTheCapIsCutOffWhileItArrives) {
    RemoteConfigTesting::Server server;
    service->SetAddress(server.Address());
    server.Answer(200, "{\"ad_setup\":\"" + std::string(RemoteConfig::MAX_DOCUMENT_BYTES + 10, 'y') + "\"}");
    Engine::LogCapture log;
    EXPECT_EQ(Fetch(), Status::Failure);
    EXPECT_EQ(log.CountContaining("larger than"), 1);
}

TEST_F(RemoteConfigTest, AddressesThatMayNotBeFetchedAreRefusedByTheWebLayersRules) {
    for (const char* refused : {"http://config.example.com/doc", "http://127.0.0.1.evil.example/doc", "http://"}) {
        SCOPED_TRACE(refused);
        service->SetAddress(refused);
        Engine::LogCapture log;
        EXPECT_EQ(Fetch(), Status::Failure);
        ASSERT_EQ(log.Entries().size(), 1u);
        const std::optional<std::string> reason = Web::WebClient::RefuseReason(refused);
        ASSERT_TRUE(reason);
        EXPECT_NE(log.Entries()[0].text.find("failed: " + *reason), std::string::npos) << log.Entries()[0].text;
    }
    // The log names the address the web layer's way: no credentials, no secret query values.
    service->SetAddress("http://user:hunter2@config.example.com/doc?token=s3cr3tvalue&v=2");
    Engine::LogCapture log;
    EXPECT_EQ(Fetch(), Status::Failure);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].text.find("hunter2"), std::string::npos) << log.Entries()[0].text;
    EXPECT_EQ(log.Entries()[0].text.find("s3cr3tvalue"), std::string::npos) << log.Entries()[0].text;
    EXPECT_NE(log.Entries()[0].text.find("http://config.example.com/doc?token=(secret)&v=2"), std::string::npos) << log.Entries()[0].text;

    // Other schemes are not web addresses: they name no file either.
    for (const char* other : {"ftp://127.0.0.1/doc", "gopher://x/"}) {
        service->SetAddress(other);
        EXPECT_EQ(Fetch(), Status::Failure) << other;
    }
}

TEST_F(RemoteConfigTest, ConcurrentRequestsJoinOneFetchAndTheWorldDeliversIt) {
    RemoteConfigTesting::Server server;
    RemoteConfig& game = RemoteConfig::Instance();
    game.ResetForTests();
    game.SetStateFile(dir / "game_state.json");
    game.SetDefaults({});
    game.SetAddress(server.Address());
    server.Answer(200, R"({"apps":"[]"})");

    Engine::World world;
    int calls = 0;
    game.FetchAsync(0, [&](Status s) {
        EXPECT_EQ(s, Status::Success);
        ++calls;
        game.Activate();
    });
    game.FetchAsync(0, [&](Status) { ++calls; });
    for (int i = 0; i < 1000 && calls < 2; ++i) {
        world.Frame(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_EQ(game.GetValue("apps"), "[]");
    game.ResetForTests();
}

TEST_F(RemoteConfigTest, AFetchCutShortByTheEndOfItsWorldStillAnswersOnce) {
    // A peer that takes the connection into its backlog and never answers.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length);
    service->SetAddress("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/doc");

    int calls = 0;
    std::optional<Status> status;
    {
        Engine::World world;
        service->FetchAsync(0, [&](Status s) {
            ++calls;
            status = s;
        });
        for (int i = 0; i < 5; ++i) world.Frame(1.0f / 60);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(service->FetchInFlight());
    Engine::LogCapture log;
    service->Poll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(status, Status::Failure);
    EXPECT_EQ(log.CountContaining("the web client shut down"), 1);
    EXPECT_FALSE(service->FetchInFlight()) << "the next fetch starts afresh";
    service->Poll();
    EXPECT_EQ(calls, 1);
    ::close(listener);
}

TEST_F(RemoteConfigTest, WithoutAnAddressTheFetchFailsAndTheDefaultsServe) {
    service->SetAddress("");
    EXPECT_EQ(Fetch(), Status::Failure);
    EXPECT_EQ(service->GetValue("apps"), "[]");
}

// A transport that keeps the fetch's completion for the test to call when it likes (or never).
class HeldTransport final : public RemoteConfigTransport {
public:
    void Fetch(const std::string&, std::size_t, Done done) override { held.push_back(std::move(done)); }
    std::vector<Done> held;
};

RemoteConfigResponse Document(std::string body) {
    RemoteConfigResponse r;
    r.outcome = RemoteConfigResponse::Outcome::Ok;
    r.body = std::move(body);
    return r;
}

// The game's own service, loaded as at start-up, over a data directory without state and the
// shipped assets: a key never activated has no value (the shipped document is what the
// devserver serves, not a fallback). What a run activated is in force in the next one.
TEST(RemoteConfigGame, AKeyNeverActivatedHasNoValueAndActivatedValuesCarryToTheNextRun) {
    StoreTest::TempDir data;
    Application::Paths::SetDataDir(data.Path());
    RemoteConfig& game = RemoteConfig::Instance();
    game.ResetForTests();
    game.Load();
    EXPECT_TRUE(game.IsLoaded());
    EXPECT_EQ(game.FindValue("ad_setup"), nullptr);
    EXPECT_EQ(game.FindValue("apps"), nullptr);
    EXPECT_EQ(game.FetchTimeout(), RemoteConfig::DEFAULT_FETCH_TIMEOUT_SECONDS);

    auto transport = std::make_shared<HeldTransport>();
    game.SetTransport(transport);
    game.SetAddress("https://config.example.com/doc");
    std::optional<Status> status;
    game.FetchAsync(0, [&](Status s) { status = s; });
    ASSERT_EQ(transport->held.size(), 1u);
    transport->held[0](Document(R"({"ad_setup":"{\"Inter interval\":5}"})"));
    game.Poll();
    ASSERT_EQ(status, Status::Success);
    EXPECT_EQ(game.FindValue("ad_setup"), nullptr) << "fetched is not yet in force";
    ASSERT_TRUE(game.Activate());

    game.ResetForTests();
    game.Load();
    ASSERT_NE(game.FindValue("ad_setup"), nullptr) << "the next run starts with what this one activated";
    EXPECT_EQ(*game.FindValue("ad_setup"), R"({"Inter interval":5})");
    game.ResetForTests();
    Application::Paths::SetDataDir({});
}

// The fetch timeout bounds a fetch whose transfer never answers: the fetch ends as a failure
// with one line, the values stay, and the answer that comes later is dropped.
TEST_F(RemoteConfigTest, AFetchWithoutAnAnswerEndsAtTheTimeoutAndItsLateAnswerIsDropped) {
    double clock = 100.0;
    service->SetMonotonicClock([&] { return clock; });
    service->SetFetchTimeout(4.0);
    auto transport = std::make_shared<HeldTransport>();
    service->SetTransport(transport);
    service->SetAddress("https://config.example.com/doc");
    std::optional<Status> status;
    service->FetchAsync(0, [&](Status s) { status = s; });
    clock += 3.9;
    EXPECT_EQ(service->Poll(), 0);
    EXPECT_FALSE(status) << "still within the timeout";
    EXPECT_TRUE(service->FetchInFlight());

    Engine::LogCapture log;
    clock += 0.1;
    EXPECT_EQ(service->Poll(), 1);
    EXPECT_EQ(status, Status::Failure);
    EXPECT_FALSE(service->FetchInFlight());
    EXPECT_TRUE(log.Contains("[Remote Config] The fetch from https://config.example.com/doc had no answer after 4 s; the current values stay"));
    EXPECT_EQ(service->Info().lastFetchStatus, Status::Failure);

    transport->held.at(0)(Document(R"({"ad_setup":"late"})"));
    EXPECT_EQ(service->Poll(), 0) << "the late answer belongs to a fetch that has ended";
    EXPECT_FALSE(service->Activate());
    EXPECT_EQ(service->GetValue("ad_setup"), "{\"shipped\":true}");

    // The next fetch is a fetch of its own.
    status.reset();
    service->FetchAsync(0, [&](Status s) { status = s; });
    ASSERT_EQ(transport->held.size(), 2u);
    transport->held[1](Document(R"({"ad_setup":"fresh"})"));
    service->Poll();
    EXPECT_EQ(status, Status::Success);
    EXPECT_TRUE(service->Activate());
    EXPECT_EQ(service->GetValue("ad_setup"), "fresh");

    for (const double bad : {0.0, -3.0, std::nan("")}) {
        service->SetFetchTimeout(bad);
        EXPECT_EQ(service->FetchTimeout(), 4.0) << bad;
    }
}

// The kept state has a size cap; a state beyond it is not written, and the log says so
// rather than leaving the next run to wonder why the configuration was not kept.
TEST_F(RemoteConfigTest, AStateBeyondTheKeptSizeIsNotWrittenAndSaysSo) {
    StoreTest::WriteText(dir / "small.json", R"({"ad_setup":"{\"v\":1}"})");
    service->SetAddress((dir / "small.json").string());
    ASSERT_EQ(Fetch(), Status::Success);
    ASSERT_TRUE(service->Activate());
    const std::string kept = StoreTest::ReadText(dir / "state.json");

    // A transport of ours caps the body at the document size; this one does not, so the state
    // grows beyond what is kept.
    auto transport = std::make_shared<HeldTransport>();
    service->SetTransport(transport);
    service->SetAddress("https://config.example.com/doc");
    service->FetchAsync(0, nullptr);
    transport->held.at(0)(Document("{\"big\":\"" + std::string(RemoteConfig::MAX_STATE_BYTES, 'z') + "\"}"));
    Engine::LogCapture log;
    service->Poll();
    EXPECT_EQ(log.CountContaining("more than the " + std::to_string(RemoteConfig::MAX_STATE_BYTES) + " kept; it is not written"), 1);
    EXPECT_EQ(StoreTest::ReadText(dir / "state.json"), kept) << "the last kept state stays";
}

}  // namespace
}  // namespace Platform::Packages
