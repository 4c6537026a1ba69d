// The game and hublo are separate processes writing one hub store: neither may lose the
// other's writes, and what hublo writes reaches the game through the bridge at once.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "Brio/Scripts/HubloDataManager.h"
#include "Support/HubTestEnv.h"
#include "Platform/Engine/World.h"
#include "Support/HubloProcess.h"

namespace {

using HubTest::HubEnv;
using Platform::AndroidBridge::Desktop::HubStore;

// The game writes 300 play dates in this process while 48 hublo processes, in six waves of eight,
// each register an app in the same store. Every write of both sides must be there at the end.
TEST(HubConcurrencyTest, TheGameAndHubloWritingAtOnceLoseNothing) {
    HubEnv env;
    ASSERT_TRUE(std::filesystem::exists(HubTest::HubloBinary())) << "build the hublo target first";
    constexpr int kGames = 300;
    constexpr int kApps = 48;
    std::string list = "[";
    for (int i = 0; i < kGames; ++i) list += std::string(i ? "," : "") + "{\"bundle\":\"com.c.g" + std::to_string(i) + "\"}";
    StoreTest::WriteText(env.Dir() / "games.json", list + "]");
    // The import finishes before the thread starts, so all the games are in the store when their
    // dates are written.
    ASSERT_EQ(HubTest::RunHublo(env.Dir(), {"games", "import", (env.Dir() / "games.json").string()}).status, 0);

    // hublo registers apps in waves of eight processes while the game writes its play dates.
    std::thread tool([&] {
        for (int wave = 0; wave < kApps / 8; ++wave) {
            std::vector<std::unique_ptr<HubTest::Process>> running;
            for (int k = 0; k < 8; ++k) {
                const std::string package = "com.c.app" + std::to_string(wave * 8 + k);
                running.push_back(std::make_unique<HubTest::Process>(
                    std::vector<std::string>{HubTest::HubloBinary().string(), "--data-dir", env.Dir().string(), "apps", "register", package, "--", "/bin/true"}));
            }
            // Waiting starts only once all eight have been launched; waiting inside the launching
            // loop would run them one after another and remove the contention. Wave 5 registers
            // apps 40 to 47, the last of the 48.
            for (auto& p : running) EXPECT_EQ(p->Wait().status, 0);
        }
    });
    // Each game gets its own date, so a write that landed on the wrong game shows as well as a
    // lost one. These whole numbers are exact in a double, which allows the plain equality below.
    for (int i = 0; i < kGames; ++i) Brio::HubloDataManager::SetLastPlayDate("com.c.g" + std::to_string(i), 1000.0 + i);
    // The store is read only after the last registration has ended.
    tool.join();

    HubStore store(env.StorePath(), HubStore::Access::Read, HubStore::GAME_BUSY_TIMEOUT);
    const auto games = store.Games();
    ASSERT_EQ(games.size(), static_cast<std::size_t>(kGames));
    int dated = 0;
    // Row i must be game i, so this relies on Games() keeping the order of the import. A missing
    // date compares unequal and is simply not counted.
    for (int i = 0; i < kGames; ++i) dated += games[i].lastPlayDate == 1000.0 + i;
    EXPECT_EQ(dated, kGames) << "play dates the game wrote were lost";
    EXPECT_EQ(store.Apps().size(), static_cast<std::size_t>(kApps)) << "apps hublo registered were lost";
}

TEST(HubConcurrencyTest, AfterSignInAndImportTheGameSeesTheHubAndOpensIt) {
    HubEnv env;
    ASSERT_TRUE(std::filesystem::exists(HubTest::HubloBinary())) << "build the hublo target first";
    Platform::Engine::World world;
    auto* hub = Platform::Engine::GameObject::Create("HubloDataManager")->AddComponent<Brio::HubloDataManager>();
    // Asked before hublo has written anything, so the later reads must replace an answer already
    // given, not just find a first one.
    EXPECT_FALSE(Brio::HubloDataManager::GetUserID());
    EXPECT_FALSE(Brio::HubloDataManager::CanOpenURL("com.ferrox.hublo"));

    ASSERT_EQ(HubTest::RunHublo(env.Dir(), {"signin", "--user", "u-5", "--ref", "R5"}).status, 0);
    StoreTest::WriteText(env.Dir() / "games.json", R"([{"bundle":"com.ferrox.coverun"},{"bundle":"com.ferrox.jellylink"}])");
    ASSERT_EQ(HubTest::RunHublo(env.Dir(), {"games", "import", (env.Dir() / "games.json").string()}).status, 0);
    ASSERT_EQ(HubTest::RunHublo(env.Dir(), {"fire", "set", "com.ferrox.jellylink"}).status, 0);

    EXPECT_EQ(Brio::HubloDataManager::GetUserID(), "u-5");
    EXPECT_EQ(Brio::HubloDataManager::GetRefCode(), "R5");
    EXPECT_EQ(Brio::HubloDataManager::GetCurrentGameOnFire(), "com.ferrox.jellylink");
    // Compared as text, so the order of the games and the compact form count too.
    EXPECT_EQ(Brio::HubloDataManager::GetAllGames(), R"([{"bundle":"com.ferrox.coverun"},{"bundle":"com.ferrox.jellylink"}])");

    // The on-fire alert's "tasks" button: the hub opens and records why.
    ASSERT_TRUE(Brio::HubloDataManager::CanOpenURL("com.ferrox.hublo"));
    hub->LaunchApp("com.ferrox.hublo", std::string("action"), std::string("TapJoy"));
    std::vector<HubStore::Action> actions;
    // The launched hub records the action in its own time, so the store is reopened and read every
    // 10 ms, for at most 500 rounds or about 5 s of sleeping. An empty list after that fails the
    // size check.
    for (int i = 0; i < 500 && actions.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        actions = HubStore(env.StorePath(), HubStore::Access::Read, HubStore::GAME_BUSY_TIMEOUT).Actions();
    }
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].package, "com.ferrox.hublo");
    EXPECT_EQ(actions[0].extras["action"], "TapJoy");
}

// The game keeps its reading connection and its last answer between calls; whatever hublo
// commits in between, from another process, is what the next read gives.
TEST(HubConcurrencyTest, EveryReadSeesWhatHubloCommittedJustBefore) {
    HubEnv env;
    ASSERT_TRUE(std::filesystem::exists(HubTest::HubloBinary())) << "build the hublo target first";
    ASSERT_EQ(HubTest::RunHublo(env.Dir(), {"signin", "--user", "u-1", "--ref", "R1"}).status, 0);
    // Repeated reads put the kept connection and answer in use before the first outside change.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Brio::HubloDataManager::GetUserID(), "u-1");
    // The steps run in order on one store, each starting from the state the last one left. A
    // sign-in replaces the whole identity: after u-3 with R2, signing in with only u-4 leaves no
    // referral code.
    const struct {
        std::vector<std::string> command;
        std::optional<std::string> user, ref;
    } steps[] = {
        {{"signout"}, std::nullopt, std::nullopt},
        {{"signin", "--ref", "R2"}, std::nullopt, "R2"},
        {{"signin", "--user", "u-3", "--ref", "R2"}, "u-3", "R2"},
        {{"signin", "--user", "u-3", "--ref", "R2"}, "u-3", "R2"},  // the same identity written again
        {{"games", "import", "-"}, "u-3", "R2"},                    // another table changes
        {{"signin", "--user", "u-4"}, "u-4", std::nullopt},
    };
    StoreTest::WriteText(env.Dir() / "games.json", R"([{"bundle":"com.ferrox.coverun"}])");
    for (const auto& step : steps) {
        std::vector<std::string> command = step.command;
        // The file's path depends on this run's directory, so the "-" in the table is replaced in
        // a copy of the command.
        if (command[0] == "games") command.back() = (env.Dir() / "games.json").string();
        ASSERT_EQ(HubTest::RunHublo(env.Dir(), command).status, 0) << command[0];
        EXPECT_EQ(Brio::HubloDataManager::GetUserID(), step.user) << command[0];
        EXPECT_EQ(Brio::HubloDataManager::GetRefCode(), step.ref) << command[0];
        // The first read after the commit had to notice the change; this one checks that the
        // answer then kept is the new one.
        EXPECT_EQ(Brio::HubloDataManager::GetUserID(), step.user) << "asked again";
    }
}

}  // namespace
