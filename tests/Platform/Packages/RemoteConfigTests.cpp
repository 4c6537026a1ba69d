// The remote-configuration service against real files and real HTTP on a loopback port.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/RemoteConfig.h"
#include "Platform/Packages/RemoteConfigHttpTransport.h"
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
    EXPECT_EQ(service->GetValue("ad_setup"), "{\"shipped\":true}") << "the shipped defaults before any fetch";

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

    const std::string huge = "{\"ad_setup\":\"" + std::string(RemoteConfig::kMaxDocumentBytes, 'x') + "\"}";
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
}

TEST_F(RemoteConfigTest, ABodyBeyondTheCapIsCutOffWhileItArrives) {
    RemoteConfigTesting::Server server;
    service->SetAddress(server.Address());
    server.Answer(200, "{\"ad_setup\":\"" + std::string(RemoteConfig::kMaxDocumentBytes + 10, 'y') + "\"}");
    Engine::LogCapture log;
    EXPECT_EQ(Fetch(), Status::Failure);
    EXPECT_EQ(log.CountContaining("larger than"), 1);
}

TEST_F(RemoteConfigTest, AddressesThatMayNotBeFetchedAreRefused) {
    EXPECT_FALSE(RemoteConfigHttpTransport::RefuseReason("https://config.example.com/doc"));
    EXPECT_FALSE(RemoteConfigHttpTransport::RefuseReason("http://127.0.0.1:8787/doc"));
    EXPECT_FALSE(RemoteConfigHttpTransport::RefuseReason("http://localhost/doc"));
    EXPECT_FALSE(RemoteConfigHttpTransport::RefuseReason("http://[::1]:80/doc"));
    for (const char* refused : {"http://config.example.com/doc", "http://127.0.0.1.evil.example/doc", "ftp://127.0.0.1/doc",
                                "gopher://x/", "http://"}) {
        EXPECT_TRUE(RemoteConfigHttpTransport::RefuseReason(refused)) << refused;
    }
    service->SetAddress("http://config.example.com/doc");
    EXPECT_EQ(Fetch(), Status::Failure);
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

TEST_F(RemoteConfigTest, WithoutAnAddressTheFetchFailsAndTheDefaultsServe) {
    service->SetAddress("");
    EXPECT_EQ(Fetch(), Status::Failure);
    EXPECT_EQ(service->GetValue("apps"), "[]");
}

}  // namespace
}  // namespace Platform::Packages
