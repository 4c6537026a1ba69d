// The game flow from level to level: the saved level number, the label the player sees, the
// reward paid on continue, replays, developer jumps and the two-minute hub events.
#include <gtest/gtest.h>

#include <limits>

#include "Support/GameTestWorld.h"

namespace CoveRunTesting {
namespace {

using Platform::TemplateCore::CurrenciesController;
using Platform::TemplateCore::CurrencyType;

// Reads the text off the page itself, so the tests check what the player sees. The label counts
// from one and the index from zero: index 4 shows as "LEVEL 5".
const std::string& LevelLabel(GameTestWorld& g) { return g.GetPage<Kestrel::CoveRun::UIPersistent>()->LevelText(); }

// Wins the loaded straight level (three stars, both coins) and waits for the complete page.
void WinStraightLevel(GameTestWorld& g) {
    g.Run(0.2f);
    g.PlayRoute(Line({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, 0.0f}));
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's own
    // checks still run afterwards.
    ASSERT_TRUE(g.RunUntil([&] { return g.Shown<Kestrel::UIComplete>(); }, 4.0f));
}

// A second level that differs from the straight one, to tell which level is loaded.
Level OtherLevel() {
    // Start and swimmer share x = 2, so a straight run along z would pass the swimmer here too, on
    // a line of its own beside the straight level's.
    LevelSpec s;
    s.start = {2.0f, 0.0f, -6.0f};
    s.swimmers = {Swimmer({2.0f, 0.0f, 0.0f})};
    return MakeLevel(s);
}

TEST(GameController, AFirstRunLoadsTheFirstLevelBehindTheMainMenu) {
    GameTestWorld g;
    EXPECT_EQ(GameController::CurrentLevelIndex(), 0);
    EXPECT_EQ(LevelLabel(g), "LEVEL 1");
    EXPECT_EQ(LevelController::CurrentLevel(), StraightLevel());
    EXPECT_TRUE(g.Shown<Kestrel::UIMainMenu>());
    EXPECT_TRUE(g.Shown<Kestrel::CoveRun::UIPersistent>());
    EXPECT_FALSE(g.Level().IsInputActive()) << "drawing waits for tap-to-play";

    // The tap starts the menu's exit, which takes some frames, so its end is waited for. Only then
    // are the game page, the drawing input and the hidden coin counter checked.
    g.TapToPlay();
    EXPECT_TRUE(g.RunUntil([&] { return !g.Shown<Kestrel::UIMainMenu>(); }, 2.0f)) << "the menu makes way";
    EXPECT_TRUE(g.Shown<Kestrel::UIGame>());
    EXPECT_TRUE(g.Level().IsInputActive());
    EXPECT_FALSE(g.GetPage<Kestrel::CoveRun::UIPersistent>()->AreCoinsShown());
}

// The level is picked by the remainder: 4 % 2 = 0 plays the first and, after the win, 5 % 2 = 1
// the second. The number moves on when the level is won, but the two coins wait until the complete
// page is closed.
TEST(GameController, WinningAndContinuingAdvancesTheLevelAndPaysTheCoinsOnce) {
    GameTestWorld g({.levels = {StraightLevel(), OtherLevel()}, .levelIndex = 4});
    EXPECT_EQ(LevelLabel(g), "LEVEL 5");
    EXPECT_EQ(LevelController::CurrentLevel(), StraightLevel()) << "index 4 of two levels plays the first";
    WinStraightLevel(g);
    EXPECT_EQ(GameController::CurrentLevelIndex(), 5) << "a win advances the level number at once";
    EXPECT_EQ(g.GetPage<Kestrel::UIComplete>()->StarsAmount(), 3);
    EXPECT_EQ(CurrenciesController::Get(CurrencyType::Coins), 0) << "nothing is paid before the page closes";

    g.Game()->OnLevelCompletePanelClosed();
    EXPECT_EQ(CurrenciesController::Get(CurrencyType::Coins), 2);
    // Paying only marks the save as needed. The file is looked for further down, after an explicit
    // Save().
    EXPECT_TRUE(Platform::TemplateCore::SaveController::IsSaveRequired());
    EXPECT_EQ(GameController::CurrentLevelIndex(), 5);
    EXPECT_EQ(LevelLabel(g), "LEVEL 6");
    EXPECT_EQ(LevelController::CurrentLevel(), OtherLevel()) << "index 5 of two levels plays the second";
    EXPECT_TRUE(g.RunUntil([&] { return g.Shown<Kestrel::UIMainMenu>() && !g.Shown<Kestrel::UIComplete>(); }, 3.0f));

    // A second more than the page change needs, so that a payment made late or repeated by the
    // closing page would show up.
    g.Run(1.0f);
    EXPECT_EQ(CurrenciesController::Get(CurrencyType::Coins), 2) << "the coins are paid once";
    EXPECT_EQ(g.Problems(), "");
    Platform::TemplateCore::SaveController::Save();
    EXPECT_TRUE(std::filesystem::exists(g.DataDir() / Platform::TemplateCore::SaveController::FILE_NAME));
}

TEST(GameController, ReplayingAWonLevelPaysNothingAndReloadsIt) {
    GameTestWorld g({.levels = {StraightLevel(), OtherLevel()}});
    WinStraightLevel(g);
    ASSERT_EQ(GameController::CurrentLevelIndex(), 1);

    // The win has already moved the index from 0 to 1, so a replay has to take it back. The coins
    // picked up are dropped unpaid, and no save is asked for.
    g.Game()->OnReplayButtonPressed();
    EXPECT_EQ(GameController::CurrentLevelIndex(), 0);
    EXPECT_EQ(LevelLabel(g), "LEVEL 1");
    EXPECT_EQ(LevelController::CurrentLevel(), StraightLevel());
    EXPECT_EQ(LevelController::CoinsPickedAmount(), 0);
    EXPECT_EQ(CurrenciesController::Get(CurrencyType::Coins), 0);
    EXPECT_FALSE(Platform::TemplateCore::SaveController::IsSaveRequired());
    EXPECT_TRUE(g.RunUntil([&] { return g.Shown<Kestrel::UIMainMenu>() && !g.Shown<Kestrel::UIComplete>(); }, 3.0f));
    EXPECT_EQ(CurrenciesController::Get(CurrencyType::Coins), 0);
}

TEST(GameController, ALostLevelIsRetriedUnderTheSameNumber) {
    LevelSpec s;
    s.maxWaitingDuration = 0.5f;
    // The route ends at z = -4, far from this swimmer, so nobody is picked up. The waiting limit
    // of half a second brings the loss within the two seconds allowed below.
    s.swimmers = {Swimmer({-4.0f, 0.0f, 7.0f})};
    GameTestWorld g({.levels = {MakeLevel(s)}, .levelIndex = 2});
    g.PlayRoute({{0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, -4.0f}});
    ASSERT_TRUE(g.RunUntil([&] { return g.Shown<Kestrel::UIGameOver>(); }, 2.0f));
    EXPECT_EQ(GameController::CurrentLevelIndex(), 2);
    g.Game()->OnLevelFailedPanelClosed();
    EXPECT_EQ(GameController::CurrentLevelIndex(), 2);
    EXPECT_EQ(LevelLabel(g), "LEVEL 3");
    EXPECT_TRUE(g.RunUntil([&] { return g.Shown<Kestrel::UIMainMenu>() && !g.Shown<Kestrel::UIGameOver>(); }, 3.0f));
}

TEST(GameController, DeveloperJumpsWrapTheLevelNumber) {
    struct Case {
        int from;
        // The jumps are static functions without arguments that act on the running game, so each
        // case builds its world first.
        void (*jump)();
        int expected;
    };
    const std::vector<Level> levels = {StraightLevel(), OtherLevel(), StraightLevel()};
    // With three levels, stepping back from 0 or from 1 lands on 3, and from 3 on 2. Index 3 is a
    // valid number: it shows "LEVEL 4" and plays levels[3 % 3], the first one.
    for (const Case c : {Case{1, &GameController::PrevLevelDev, 3}, Case{3, &GameController::PrevLevelDev, 2},
                         Case{0, &GameController::PrevLevelDev, 3}, Case{2, &GameController::NextLevelDev, 3},
                         Case{7, &GameController::FirstLevelDev, 0}}) {
        GameTestWorld g({.levels = levels, .levelIndex = c.from});
        c.jump();
        EXPECT_EQ(GameController::CurrentLevelIndex(), c.expected) << "from " << c.from;
        EXPECT_EQ(LevelLabel(g), "LEVEL " + std::to_string(c.expected + 1)) << "from " << c.from;
        EXPECT_EQ(LevelController::CurrentLevel(), levels[static_cast<std::size_t>(c.expected % 3)]) << "from " << c.from;
    }
}

TEST(GameController, ALevelNumberAtTheLimitOfItsRangeNeverOverflows) {
    for (const int stored : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(stored);
        // The capture has to exist before the world, because the saved number is read and the
        // message logged while the world is being set up.
        Platform::Engine::LogCapture log;
        GameTestWorld g({.levels = {StraightLevel(), OtherLevel()}, .levelIndex = stored});
        // The label shows the index plus one, so the highest index is one below the largest int:
        // 2147483646, shown as 2147483647. The lower end is clamped to the same distance from
        // zero.
        const int clamped = stored > 0 ? GameController::MAX_LEVEL_INDEX : -GameController::MAX_LEVEL_INDEX;
        EXPECT_EQ(GameController::CurrentLevelIndex(), clamped);
        EXPECT_EQ(log.CountContaining("[GameController] The saved level number " + std::to_string(stored) + " is at the limit of its range; using " +
                                      std::to_string(clamped) + "."),
                  1);
        for (const auto& line : g.journal) {
            if (line["event"] == "level_loaded") {
                // Compared as long long, so that neither the journal's number nor the sum here can
                // wrap and hide an overflow.
                EXPECT_EQ(line["number"].get<long long>(), static_cast<long long>(clamped) + 1);
            }
        }
        // For the negative end only the clamping and the journal are checked; the win below is for
        // the upper end.
        if (stored < 0) continue;
        EXPECT_EQ(LevelLabel(g), "LEVEL " + std::to_string(std::numeric_limits<int>::max()));
        // 2147483646 is even, so with two levels the straight one is loaded and this route wins
        // it. Moving on by one would give an index whose label no longer fits an int, hence the
        // stop at the limit.
        WinStraightLevel(g);
        g.Game()->OnLevelCompletePanelClosed();
        EXPECT_EQ(GameController::CurrentLevelIndex(), GameController::MAX_LEVEL_INDEX) << "a win at the limit stays there";
        EXPECT_EQ(LevelLabel(g), "LEVEL " + std::to_string(std::numeric_limits<int>::max()));
    }
}

TEST(GameController, TheTwoMinuteEventsStartOnTheFirstTapToPlayOnly) {
    GameTestWorld g({.levels = {StraightLevel()}, .withHub = true});
    EXPECT_FALSE(g.Game()->Is2MinEventsScheduled);
    g.Run(1.0f);
    // Counting live routines catches a timer that was started too early, long before its first
    // event would be due.
    EXPECT_EQ(g.world.Routines().AliveCount(), 0u) << "nothing runs for the hub before the first level starts";

    WinStraightLevel(g);
    EXPECT_TRUE(g.Game()->Is2MinEventsScheduled);
    // 121 seconds at 60 frames each, one second more than the interval, so the first heartbeat is
    // certainly due and the second is not.
    g.Step(121 * 60);  // two minutes of game time
    EXPECT_EQ(g.hub->HeartbeatsSent(), 1);

    g.Game()->OnLevelCompletePanelClosed();
    ASSERT_TRUE(g.RunUntil([&] { return g.Shown<Kestrel::UIMainMenu>(); }, 3.0f));
    g.TapToPlay();
    g.Step();
    // The first schedule now reaches its second beat, at 240 seconds. Had the second tap started a
    // schedule of its own, that one would also have fired within these 121 seconds and the count
    // would be 3.
    g.Step(121 * 60);
    EXPECT_EQ(g.hub->HeartbeatsSent(), 2) << "one heartbeat every two minutes, however many levels were started";
}

TEST(GameController, SkippingFromGameplayStopsTheObstaclesAndLoadsTheNextLevel) {
    LevelSpec s;
    // Out of reach of the short route below, so the level is still being played when it is
    // skipped.
    s.swimmers = {Swimmer({-4.0f, 0.0f, 7.0f})};
    s.obstacles = {LinearObstacle({2.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f})};
    GameTestWorld g({.levels = {MakeLevel(s), OtherLevel()}});
    g.PlayRoute({{0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, -4.0f}});
    g.Run(0.2f);
    g.Game()->SkipLevelFromGameplay();
    EXPECT_EQ(GameController::CurrentLevelIndex(), 1);
    EXPECT_EQ(LevelController::CurrentLevel(), OtherLevel());
    // The next level has no obstacles, so anything found here would be left over from the skipped
    // one.
    EXPECT_TRUE(g.Level().MovingObstacles().empty());
    EXPECT_TRUE(g.RunUntil([&] { return g.Shown<Kestrel::UIMainMenu>() && !g.Shown<Kestrel::UIGame>(); }, 3.0f));
    // Loading alone does not allow drawing: the skip leads back to the menu, and input stays off
    // until the next tap-to-play.
    EXPECT_FALSE(g.Level().IsInputActive());
    // The boat had already been given a route in the old level; it must stand at the new start, x
    // = 2 and z = -6, and not where that route left it.
    EXPECT_EQ(g.Boat()->transform().Position(), OtherLevel().StartPoint());
}

}  // namespace
}  // namespace CoveRunTesting
