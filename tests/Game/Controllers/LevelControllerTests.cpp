// The level controller's outcome, reward and boat skins, played as short stories in the small
// game scene: build the level, start a run, let swimmers be saved or drown, read the result the
// player is shown.
#include <gtest/gtest.h>

#include "Game/Scripts/CollectableBehavior.h"
#include "Game/Scripts/MovingObstacle/MovingObstacleBehaviour.h"
#include "Support/GameTestWorld.h"
#include "Platform/Animator/Animator.h"
#include "Platform/TemplateCore/CurrencyType.h"
#include "Game/Scripts/WaitingTimerBehaviour.h"

namespace CoveRunTesting {
namespace {

using Kestrel::CoveRun::BoatBehaviour;
using Kestrel::CoveRun::CollectableBehavior;
using Platform::TemplateCore::CurrencyType;

// Three swimmers and `coins` coins, all well away from a short route near the start; the
// swimmers wait one second.
Level FarAwayLevel(int coins) {
    LevelSpec s;
    // One second is short enough that swimmers nobody saves drown, and so end the level, well
    // inside the four seconds the star test allows.
    s.maxWaitingDuration = 1.0f;
    s.swimmers = {Swimmer({-4.0f, 0.0f, 5.0f}), Swimmer({0.0f, 0.0f, 5.0f}), Swimmer({4.0f, 0.0f, 5.0f})};
    // Coins stand in a row at x = 4, four units to the side of the route. Four of them land at z =
    // -4, -2.5, -1 and 0.5, so the hull never picks one up and a test alone decides how many are
    // taken.
    for (int i = 0; i < coins; ++i) s.items.push_back(Coin({4.0f, 0.0f, -4.0f + 1.5f * static_cast<float>(i)}));
    return MakeLevel(s);
}

// Three points are the fewest that set off a run, since two recorded points count as no route. The
// stroke ends at z = -4, nine units short of the swimmers' row.
const std::vector<Vector3> SHORT_ROUTE = {{0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, -4.0f}};

std::vector<CollectableBehavior*> Coins(GameTestWorld& g) { return g.Active<CollectableBehavior>(); }

// One row of the star table: what the level holds, what the player achieves in it, and the stars
// that must follow.
struct StarCase {
    const char* name;
    int coinsInLevel;
    int saved;
    int picked;
    int expectedStars;  // 0: the level is lost
};

class LevelControllerStars : public ::testing::TestWithParam<StarCase> {};

// Swimmers are saved and coins picked by direct calls instead of by sailing to them, so the result
// depends on the row's counts and not on steering or timing.
TEST_P(LevelControllerStars, OutcomeFollowsSavedSwimmersAndPickedCoins) {
    const StarCase& c = GetParam();
    GameTestWorld g({.levels = {FarAwayLevel(c.coinsInLevel)}});
    g.Run(0.3f);  // every coin has popped in
    g.PlayRoute(SHORT_ROUTE);
    ASSERT_TRUE(g.Level().IsResetSimulationAvailable()) << "the short route must start a run";
    // Saving comes after the run has started, because swimmers are not active before that. Those
    // left over keep waiting and drown when their second is up.
    for (int i = 0; i < c.saved; ++i) g.SwimmerAt(static_cast<std::size_t>(i))->Save();
    auto coins = Coins(g);
    // Checked before the loop below indexes the list, which would otherwise read past its end if a
    // coin were not active yet.
    ASSERT_EQ(static_cast<int>(coins.size()), c.coinsInLevel);
    for (int i = 0; i < c.picked; ++i) coins[static_cast<std::size_t>(i)]->Interact();
    // The total is what the level was built with, so picking coins must not lower it.
    EXPECT_EQ(LevelController::TotalCoinsPerLevel(), c.coinsInLevel);

    // Waiting for either page keeps a wrong outcome from looking like a timeout. The bound covers
    // the one-second wait plus the half-second result delay with room to spare.
    ASSERT_TRUE(g.RunUntil([&] { return g.Shown<Kestrel::UIComplete>() || g.Shown<Kestrel::UIGameOver>(); }, 4.0f))
        << "the level must end once every swimmer is saved or drowned";
    if (c.expectedStars == 0) {
        EXPECT_TRUE(g.Shown<Kestrel::UIGameOver>()) << "a level with no swimmer saved is lost";
        EXPECT_FALSE(g.Shown<Kestrel::UIComplete>());
    } else {
        // An assert, because the next line reads the stars from a page that only has a meaningful
        // value once it is shown.
        ASSERT_TRUE(g.Shown<Kestrel::UIComplete>());
        EXPECT_EQ(g.GetPage<Kestrel::UIComplete>()->StarsAmount(), c.expectedStars);
    }
}

// Every win here earns at least two stars, and the third needs all swimmers and all coins. Three
// saved with 3 of 4 coins gives 2, and so does two saved with 4 of 4. A level without coins counts
// as fully collected, so three saved there gives 3. Without a saved swimmer even all the coins
// give a loss.
INSTANTIATE_TEST_SUITE_P(Table, LevelControllerStars,
                         ::testing::Values(StarCase{"OneOfThreeNoCoins", 0, 1, 0, 2},
                                           StarCase{"AllThreeNoCoins", 0, 3, 0, 3},
                                           StarCase{"AllThreeThreeOfFourCoins", 4, 3, 3, 2},
                                           StarCase{"TwoOfThreeAllFourCoins", 4, 2, 4, 2},
                                           StarCase{"NoneSavedAllCoins", 4, 0, 4, 0},
                                           StarCase{"NoneSavedNoCoins", 0, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<StarCase>& p) { return std::string(p.param.name); });

// Sails through a rock while one swimmer was saved and another still waits.
TEST(LevelController, BoatSinkingWhileSwimmersWaitIsALossEvenAfterSaves) {
    LevelSpec s;
    s.swimmers = {Swimmer({-4.0f, 0.0f, 6.0f}), Swimmer({4.0f, 0.0f, 6.0f})};
    // The rock sits on the route, three units from the start, while both swimmers are four units
    // to the side and beyond the route's end.
    s.items = {Rock({0.0f, 0.0f, -3.0f})};
    GameTestWorld g({.levels = {MakeLevel(s)}});
    g.PlayRoute(Line({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, 0.0f}));
    // One save of two leaves the level running, so the sinking is what ends it.
    g.SwimmerAt(0)->Save();
    EXPECT_EQ(g.Level().CharactersSavedAmount(), 1);

    ASSERT_TRUE(g.RunUntil([&] { return g.CountEvents("boat_sunk") > 0; }, 2.0f)) << "the hull must meet the rock";
    EXPECT_FALSE(g.Boat()->IsMovementActive());
    // Sinking takes back the saves already made, so the count falls from 1 to 0 and the result is
    // a loss.
    EXPECT_EQ(g.Level().CharactersSavedAmount(), 0);
    ASSERT_TRUE(g.RunUntil([&] { return g.Shown<Kestrel::UIGameOver>(); }, 1.0f));
    EXPECT_FALSE(g.Shown<Kestrel::UIComplete>());
}

TEST(LevelController, ResultReachesTheGameFlowHalfASecondAfterTheEnd) {
    GameTestWorld g({.levels = {FarAwayLevel(0)}});
    g.PlayRoute(SHORT_ROUTE);
    // Saving all three at once ends the level through the saves, before the one-second timers can
    // play a part.
    for (std::size_t i = 0; i < 3; ++i) g.SwimmerAt(i)->Save();
    ASSERT_TRUE(g.RunUntil([&] { return !g.Level().IsInputActive(); }, 2.0f));
    // Input switching off marks the end of the level. It is noticed only after a step, so this
    // time can be slightly late, which the two-frame tolerance below absorbs.
    const double endedAt = g.world.TimeSeconds();
    EXPECT_FALSE(g.Shown<Kestrel::UIComplete>()) << "the complete page must wait for the result delay";

    // The return value needs no check: if the page never came, about a full second would have
    // passed and the comparison with the half-second delay would fail.
    g.RunUntil([&] { return g.Shown<Kestrel::UIComplete>(); }, 1.0f);
    EXPECT_NEAR(g.world.TimeSeconds() - endedAt, LevelController::RESULT_DELAY, 2.0 * FRAME);
    EXPECT_EQ(g.CountEvents("level_result"), 1);
}

// The boat sinks with one swimmer still waiting; that swimmer drowns after the level ended.
TEST(LevelController, DrowningAfterTheEndChangesNothing) {
    LevelSpec s;
    s.maxWaitingDuration = 1.5f;
    s.swimmers = {Swimmer({-4.0f, 0.0f, 6.0f})};
    // The rock is only 1.5 units from the start, so the boat sinks early in the swimmer's
    // 1.5-second wait.
    s.items = {Rock({0.0f, 0.0f, -4.5f})};
    GameTestWorld g({.levels = {MakeLevel(s)}});
    g.PlayRoute(Line({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -2.0f}));
    // The limit of 1.2 seconds stays below the 1.5-second wait, so the level has to end by sinking
    // and not by drowning.
    ASSERT_TRUE(g.RunUntil([&] { return !g.Level().IsInputActive(); }, 1.2f));
    const int activeAtEnd = g.Level().ActiveCharactersAmount();
    ASSERT_TRUE(g.SwimmerAt(0)->IsActive()) << "the swimmer must still wait when the level ends";

    // Two more seconds outlast whatever is left of the wait, so the drowning surely falls after
    // the end.
    g.Run(2.0f);
    EXPECT_EQ(g.CountEvents("swimmer_drowned"), 1) << "the swimmer's timer runs out after the end";
    // The late drowning must neither lower the count of active swimmers nor send a second result.
    EXPECT_EQ(g.Level().ActiveCharactersAmount(), activeAtEnd);
    EXPECT_EQ(g.CountEvents("level_result"), 1);
    EXPECT_TRUE(g.Shown<Kestrel::UIGameOver>());
}

TEST(LevelController, MultiplyRewardTruncatesTheProduct) {
    struct Case {
        int picked;
        float multiplier;
        int expected;
    };
    GameTestWorld g;
    // The telling row is 3 x 1.5 = 4.5, which must become 4; the others give whole products,
    // including zero coins and a multiplier of one.
    for (const Case c : {Case{7, 2.0f, 14}, Case{3, 1.5f, 4}, Case{0, 2.0f, 0}, Case{5, 1.0f, 5}}) {
        // The picked count is static and would carry over from the previous row; loading a level
        // sets it back to zero.
        g.Level().LoadLevel(StraightLevel());
        LevelController::OnCurrencyPicked(CurrencyType::Coins, c.picked);
        LevelController::MultiplyReward(c.multiplier);
        EXPECT_EQ(LevelController::CoinsPickedAmount(), c.expected) << c.picked << " x " << c.multiplier;
    }
}

TEST(LevelController, ApplyRewardPaysThePickedCoinsIntoTheCoinsCurrencyOnly) {
    GameTestWorld g;
    LevelController::OnCurrencyPicked(static_cast<CurrencyType>(1), 5);
    EXPECT_EQ(LevelController::CoinsPickedAmount(), 0) << "another currency must not count as coins";
    LevelController::OnCurrencyPicked(CurrencyType::Coins, 3);
    LevelController::ApplyReward();
    // Exactly 3 also relies on a new world starting with no coins in the purse.
    EXPECT_EQ(Platform::TemplateCore::CurrenciesController::Get(CurrencyType::Coins), 3);
    EXPECT_TRUE(Platform::TemplateCore::SaveController::IsSaveRequired());
}

TEST(LevelController, LoadingAgainClearsTheCountsAndRebuildsTheLevel) {
    LevelSpec s;
    s.swimmers = {Swimmer({-2.0f, 0.0f, 0.0f}), Swimmer({2.0f, 0.0f, 0.0f})};
    s.obstacles = {LinearObstacle({-3.0f, 0.0f, 3.0f}, {3.0f, 0.0f, 3.0f})};
    s.items = {Coin({0.0f, 0.0f, -3.0f}), Rock({3.0f, 0.0f, -3.0f})};
    GameTestWorld g({.levels = {MakeLevel(s)}});
    EXPECT_EQ(g.Level().Characters().size(), 2u);
    EXPECT_EQ(g.Level().MovingObstacles().size(), 1u);
    // The rock is left out of this count, although it is one of the level's items.
    EXPECT_EQ(g.Level().InteractablesCount(), 2u) << "the obstacle and the coin";
    EXPECT_EQ(LevelController::TotalCoinsPerLevel(), 1);
    EXPECT_FALSE(g.Level().IsInputActive()) << "a loaded level waits for tap-to-play";

    // Leaves a count of 2 behind without touching a coin, so the zero after the next load proves
    // that loading clears it.
    LevelController::OnCurrencyPicked(CurrencyType::Coins, 2);
    g.Level().LoadLevel(StraightLevel());
    EXPECT_EQ(LevelController::CoinsPickedAmount(), 0);
    EXPECT_EQ(LevelController::TotalCoinsPerLevel(), 2);
    EXPECT_EQ(g.Level().Characters().size(), 1u);
    EXPECT_TRUE(g.Level().MovingObstacles().empty());
    EXPECT_EQ(g.Active<Kestrel::CoveRun::CharacterBehaviour>().size(), 1u) << "the other swimmer went back to its pool";
    EXPECT_EQ(g.Active<Kestrel::CoveRun::MovingObstacleBehaviour>().size(), 0u);
    EXPECT_EQ(g.Boat()->transform().Position(), StraightLevel().StartPoint());
}

TEST(LevelController, NewBoatSkinBeforeTheFirstLevelDoesNothing) {
    // Without the game controller no level is loaded on its own, which leaves the controller
    // without a boat.
    GameTestWorld g({.withGameController = false});
    ASSERT_TRUE(Platform::TemplateCore::StoreController::IsUnlocked(Platform::TemplateCore::StoreTab::Boats, 0));
    // Skin 1 has to be paid for and unlocked before it can be selected, and 1000 coins cover its
    // price.
    Platform::TemplateCore::CurrenciesController::Add(CurrencyType::Coins, 1000);
    ASSERT_TRUE(Platform::TemplateCore::StoreController::TryUnlock(Platform::TemplateCore::StoreTab::Boats, 1));
    ASSERT_TRUE(Platform::TemplateCore::StoreController::SelectProduct(Platform::TemplateCore::StoreTab::Boats, 1));
    g.Step();
    EXPECT_EQ(g.Level().Boat(), nullptr);
    EXPECT_TRUE(g.Active<BoatBehaviour>().empty()) << "no boat may be built before a level is loaded";

    g.Level().LoadLevel(StraightLevel());
    ASSERT_NE(g.Boat(), nullptr);
    EXPECT_EQ(g.Boat()->gameObject().Name(), App::BOAT_RED_TEMPLATE) << "the first level uses the selected skin";
}

TEST(LevelController, NewBoatSkinReplacesTheBoatWhereItIsAndLeavesNothingBehind) {
    GameTestWorld g;
    BoatBehaviour* old = g.Boat();
    ASSERT_NE(old, nullptr);
    // Handles turn false once their object is destroyed, which a raw pointer cannot show. The hull
    // gets its own because it is detached from the boat and would not go with it.
    Platform::Engine::Handle<GameObject> oldObject(&old->gameObject());
    Platform::Engine::Handle<Platform::Engine::Transform> oldHull = old->graphicsOriginTransform;
    const Vector3 place = old->transform().Position();
    const std::size_t objectsBefore = g.world.ObjectCount();

    Platform::TemplateCore::CurrenciesController::Add(CurrencyType::Coins, 1000);
    ASSERT_TRUE(Platform::TemplateCore::StoreController::TryUnlock(Platform::TemplateCore::StoreTab::Boats, 2));
    ASSERT_TRUE(Platform::TemplateCore::StoreController::SelectProduct(Platform::TemplateCore::StoreTab::Boats, 2));

    // No step runs between the selection and these checks, so the swap must be complete when
    // SelectProduct returns. From here on the old pointer may only be compared, never followed.
    BoatBehaviour* fresh = g.Boat();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->gameObject().Name(), App::BOAT_YELLOW_TEMPLATE);
    EXPECT_EQ(fresh->transform().Position(), place);
    EXPECT_TRUE(fresh->IsOnTheStartPoint());
    EXPECT_FALSE(oldObject) << "the replaced boat must not keep a touch target on the boat layer";
    EXPECT_FALSE(oldHull) << "the replaced boat's detached hull must go too";
    // Equal totals mean the new boat brought in as many objects as the old one took away, which
    // would expose a leftover part that no handle above watches.
    EXPECT_EQ(g.world.ObjectCount(), objectsBefore);
    EXPECT_EQ(g.Active<BoatBehaviour>().size(), 1u);

    // The new boat sails and wins the level.
    g.PlayRoute(Line({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(g.RunUntil([&] { return g.Shown<Kestrel::UIComplete>(); }, 4.0f));
    EXPECT_EQ(g.Problems(), "");
}

}  // namespace
}  // namespace CoveRunTesting
