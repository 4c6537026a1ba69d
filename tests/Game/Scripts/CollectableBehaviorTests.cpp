// Coins: their pop-in after a level is built, collection once per run, their return on a reset,
// and what a pooled coin carries over between levels.
#include <gtest/gtest.h>

#include "Game/Scripts/CollectableBehavior.h"
#include "Support/GameTestWorld.h"
#include "Platform/Animator/Animator.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/TemplateCore/Pool.h"
#include "Platform/TemplateCore/PoolManager.h"

namespace CoveRunTesting {
namespace {

using Kestrel::CoveRun::CollectableBehavior;
using Platform::TemplateCore::CurrencyType;

// The coins stand at x = 2 with z from -3 to 0, two units to the side of the x = 0 routes used
// below. The boat therefore does not have to touch them, and the tests pick them by calling
// Interact themselves.
Level FourCoins() {
    LevelSpec s;
    s.swimmers = {Swimmer({-4.0f, 0.0f, 7.0f})};
    for (int i = 0; i < 4; ++i) s.items.push_back(Coin({2.0f, 0.0f, -3.0f + static_cast<float>(i)}));
    return MakeLevel(s);
}

// The coins of the level in level order (the pool hands them out in that order).
std::vector<CollectableBehavior*> LevelCoins(GameTestWorld& g) {
    auto coins = g.Active<CollectableBehavior>();
    std::sort(coins.begin(), coins.end(), [](auto* a, auto* b) { return a->transform().Position().z < b->transform().Position().z; });
    return coins;
}

// Both parts have to hold: a coin that can be picked but is not drawn counts as hidden, and so
// does one that is drawn but already taken.
bool Visible(CollectableBehavior* coin) { return coin->Available() && coin->meshRenderer->Enabled(); }

TEST(Coin, CoinsPopInOneAfterAnotherAndStartIdleAtTheSameTime) {
    GameTestWorld g({.levels = {FourCoins()}});
    // The world has already built this level from its settings. Building it again here gives a
    // known moment from which the pop-in delays are measured.
    g.Level().LoadLevel(FourCoins());
    const double loadedAt = g.world.TimeSeconds();
    auto coins = LevelCoins(g);
    ASSERT_EQ(coins.size(), 4u);
    EXPECT_EQ(CollectableBehavior::CounterValue(), 4);
    for (auto* coin : coins) EXPECT_FALSE(Visible(coin)) << "a coin is hidden until its turn";

    const float dt = 0.01f;
    // Minus one marks a coin not seen yet, so only the first frame in which it is visible is
    // recorded.
    std::vector<double> appearedAfter(4, -1.0);
    // Thirty steps of 0.01 s cover 0.3 s, twice the 0.15 s after which the last of the four coins
    // is due.
    for (int frame = 0; frame < 30; ++frame) {
        g.Step(1, dt);
        for (std::size_t i = 0; i < 4; ++i) {
            if (appearedAfter[i] < 0 && Visible(coins[i])) {
                appearedAfter[i] = g.world.TimeSeconds() - loadedAt;
                auto* animator = coins[i]->animator.Get();
                EXPECT_EQ(animator->CurrentStateName(0), "Idle");
                // All four coins are already counted before the first one appears, so each starts
                // its idle at 4 / 100 = 0.04, whatever its place in the row.
                EXPECT_NEAR(animator->NormalizedTime(0), 0.04f, 1e-5f) << "coin " << i << " starts at Counter / 100";
            }
        }
    }
    for (std::size_t i = 0; i < 4; ++i) {
        // Coins are due at 0, 0.05, 0.10 and 0.15 s. Visibility is sampled once per step, so a
        // coin may be noticed up to a step late; the tolerance of a step and a half, 0.015 s,
        // allows for that and is still far below the 0.05 s gap between neighbours.
        EXPECT_NEAR(appearedAfter[i], 0.05 * static_cast<double>(i), dt * 1.5) << "coin " << i;
    }
}

TEST(Coin, ACoinCountsOncePerRunAndReturnsOnAReset) {
    GameTestWorld g({.levels = {FourCoins()}});
    // The last coin is due after 0.15 s, so by 0.3 s every coin has popped in and can be picked.
    g.Run(0.3f);
    CollectableBehavior* coin = LevelCoins(g).front();
    g.PlayRoute({{0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, -4.0f}});

    coin->Interact();
    // The second call finds the coin already taken: the amount stays at 1 and only one event is
    // logged.
    coin->Interact();
    EXPECT_EQ(LevelController::CoinsPickedAmount(), 1);
    EXPECT_FALSE(coin->Available());
    g.Step();
    EXPECT_EQ(coin->animator->CurrentStateName(), "PickUp");
    EXPECT_EQ(g.CountEvents("coin_picked"), 1);

    // Reset before the picked coin is hidden.
    g.Run(0.5f);
    // About half a second has passed since the pick, less than the 1.1 s after which a picked coin
    // is switched off, so the hiding is still pending when the reset comes.
    ASSERT_TRUE(coin->gameObject().ActiveSelf());
    g.Level().SubmitRoute({{0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, -4.0f}});
    g.Down({0.0f, 0.0f, -6.0f});
    g.Up({0.0f, 0.0f, -6.0f});
    EXPECT_TRUE(coin->Available());
    // The first pick is now more than 1.5 s old. Had its hiding survived the reset, it would have
    // fallen due during this wait.
    g.Run(1.0f);
    EXPECT_TRUE(coin->gameObject().ActiveSelf()) << "the cancelled hiding must not switch the coin off later";
    EXPECT_EQ(coin->animator->CurrentStateName(), "Idle");

    // Picked again, hidden after 1.1 s, then reset once more.
    g.Level().SubmitRoute({{0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, -4.0f}});
    coin->Interact();
    EXPECT_EQ(LevelController::CoinsPickedAmount(), 2) << "coins picked in several runs add up";
    g.Run(1.0f);
    EXPECT_TRUE(coin->gameObject().ActiveSelf());
    g.Run(0.2f);
    EXPECT_FALSE(coin->gameObject().ActiveSelf()) << "a picked coin goes 1.1 s after the pick";
    g.Down({0.0f, 0.0f, -6.0f});
    g.Up({0.0f, 0.0f, -6.0f});
    // No step runs between the release and these checks, so the reset itself must switch the
    // hidden coin back on.
    EXPECT_TRUE(coin->gameObject().ActiveSelf());
    EXPECT_TRUE(coin->Available());
    coin->Interact();
    EXPECT_EQ(LevelController::CoinsPickedAmount(), 3);
}

TEST(Coin, AnotherCurrencyPlaysThePickUpButAddsNothing) {
    GameTestWorld g({.levels = {FourCoins()}});
    g.Run(0.3f);
    CollectableBehavior* coin = LevelCoins(g).front();
    // Nothing but the currency differs from an ordinary pick, so it alone decides that the amount
    // stays at 0.
    coin->currency = static_cast<CurrencyType>(7);
    Platform::TemplateCore::Pool* sparkles = Platform::TemplateCore::PoolManager::GetPoolByName("CoinPickUpParticle");
    // The count is taken before the pick so that the check measures only the effect this coin
    // adds.
    const std::size_t sparklesBefore = sparkles->ActiveCount();
    coin->Interact();
    EXPECT_EQ(LevelController::CoinsPickedAmount(), 0);
    EXPECT_EQ(sparkles->ActiveCount(), sparklesBefore + 1) << "the pick-up effect still plays";
    g.Step();
    EXPECT_EQ(coin->animator->CurrentStateName(), "PickUp");
}

TEST(Coin, PickUpEffectsGoBackToTheirPool) {
    GameTestWorld g({.levels = {FourCoins()}});
    g.Run(0.3f);
    Platform::TemplateCore::Pool* sparkles = Platform::TemplateCore::PoolManager::GetPoolByName("CoinPickUpParticle");
    for (auto* coin : LevelCoins(g)) coin->Interact();
    EXPECT_EQ(sparkles->ActiveCount(), 4u);
    g.Run(1.2f);
    EXPECT_EQ(sparkles->ActiveCount(), 0u);
    // The pool's size is read once the four effects are back. If the next four picks found no free
    // effects the pool would have to grow, and the size would change.
    const std::size_t size = sparkles->Size();
    // By now the coins have been hidden, since 1.2 s is past their 1.1 s. Undo brings them back,
    // and the list is fetched anew for the second round.
    g.Level().Undo();
    for (auto* coin : LevelCoins(g)) coin->Interact();
    EXPECT_EQ(sparkles->Size(), size) << "the second round reuses the effects";
}

// The hull passes two coins on its way to the swimmer. The level is built again 1.07 s after
// the second pick, so that coin's hiding call falls due after the pooled object was reused and
// before its pop-in call runs.
TEST(Coin, APooledCoinPickedJustBeforeAReloadStaysInTheNextLevel) {
    GameTestWorld g;
    g.Run(0.2f);
    g.PlayRoute(Line({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -3.0f}));
    // Steps of 0.01 s fix the moment of the second pick closely. The reload must leave 1.1 - 1.07
    // = 0.03 s until the hiding is due, which is inside the 0.05 s before the second coin's
    // pop-in; longer frames could step over that gap.
    ASSERT_TRUE(g.RunUntil([&] { return LevelController::CoinsPickedAmount() == 2; }, 2.0f, 0.01f));
    g.Run(1.07f, 0.01f);
    g.Level().LoadLevel(StraightLevel());
    // This runs well past both the leftover hiding time and the pop-in of the new coins, so the
    // count below is the settled one.
    g.Run(1.5f, 0.01f);
    auto coins = g.Active<CollectableBehavior>();
    ASSERT_EQ(coins.size(), 2u) << "a hiding call left over from the last level must not remove a new coin";
    for (auto* coin : coins) EXPECT_TRUE(Visible(coin));
    EXPECT_EQ(LevelController::TotalCoinsPerLevel(), 2);
}

}  // namespace
}  // namespace CoveRunTesting
