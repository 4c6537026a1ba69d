// A skipped level (paid for with a rewarded video) must reach the save file with the next save:
// the kill test found the game going to the background after a skip, writing nothing, and a
// restart bringing the skipped level back.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "Support/GameTestWorld.h"

namespace CoveRunTesting {
namespace {

using Platform::TemplateCore::SaveController;

int SavedLevelNumber(GameTestWorld& g) {
    std::ifstream in(g.DataDir() / SaveController::FILE_NAME);
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) return -1;
    return doc["objects"][GameController::LEVEL_NUMBER_SAVE]["value"].get<int>();
}

TEST(SkipSave, ASkipIsWrittenByTheNextSave) {
    struct Case {
        const char* how;
        void (*skip)(GameTestWorld&);
    } cases[] = {
        {"from the game over page", [](GameTestWorld& g) {
             g.PlayRoute({{0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, -4.0f}});
             ASSERT_TRUE(g.RunUntil([&] { return g.Shown<Kestrel::UIGameOver>(); }, 30.0f));
             g.Game()->OnSuccessfullySkippedLevel();
         }},
        {"during play", [](GameTestWorld& g) {
             g.PlayRoute({{0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, -4.0f}});
             g.Run(0.2f);
             g.Game()->SkipLevelFromGameplay();
         }},
    };
    for (const auto& c : cases) {
        LevelSpec s;
        s.maxWaitingDuration = 0.5f;
        s.swimmers = {Swimmer({-4.0f, 0.0f, 7.0f})};
        GameTestOptions options;
        options.levels = {MakeLevel(s), MakeLevel(s)};
        GameTestWorld g(options);
        ASSERT_TRUE(SaveController::Save(true));
        ASSERT_EQ(SavedLevelNumber(g), 0);
        c.skip(g);
        ASSERT_EQ(GameController::CurrentLevelIndex(), 1) << c.how;
        EXPECT_TRUE(SaveController::IsSaveRequired()) << c.how;
        SaveController::Save();  // what losing focus does
        EXPECT_EQ(SavedLevelNumber(g), 1) << c.how;
    }
}

}  // namespace
}  // namespace CoveRunTesting
