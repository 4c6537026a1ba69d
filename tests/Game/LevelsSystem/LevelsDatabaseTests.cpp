// The level records and the levels database: which level an index plays, the template table
// look-up and repair, and the records' defaults.
#include "Game/Scripts/LevelsSystem/LevelsDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Scripts/LevelsSystem/CharacterSave.h"
#include "Game/Scripts/LevelsSystem/Item.h"
#include "Game/Scripts/LevelsSystem/Level.h"
#include "Game/Scripts/LevelsSystem/LevelItem.h"
#include "Platform/Engine/Log.h"

namespace Kestrel::CoveRun {
namespace {

using Kestrel::Item;
using Kestrel::ItemSave;
using Kestrel::LevelItem;
using Platform::Engine::LogCapture;
using Platform::Engine::LogLevel;
using Platform::Engine::Vector3;

// Levels told apart by their waiting time: level i waits 10 + i seconds.
LevelsDatabase DatabaseWithLevels(int amount) {
    std::vector<Level> levels;
    for (int i = 0; i < amount; ++i) {
        // The start point also differs per level, but PlayedLevel goes by the waiting time alone.
        // With amount 3 the levels wait 10, 11 and 12 seconds.
        levels.emplace_back(std::vector<ItemSave>{}, Vector3(0, 0, static_cast<float>(-i)),
                            std::vector<Kestrel::CharacterSave>{}, std::vector<MovingObstacleSave>{}, Vector3(),
                            Vector3(), 10.0f + static_cast<float>(i));
    }
    // The template table can stay empty because the tests built on this helper only look at
    // levels.
    return LevelsDatabase(std::move(levels), {});
}

// Undoes the numbering of DatabaseWithLevels: a level that waits 12 seconds reads back as 12 - 10
// = 2. The cast truncates, which is harmless here because small whole numbers are exact in a
// float.
int PlayedLevel(const LevelsDatabase& db, int index) {
    return static_cast<int>(db.GetLevelByIndex(index).MaxWaitingDuration() - 10.0f);
}

TEST(LevelsDatabaseTest, LevelIndexWrapsAroundTheLevelsList) {
    const LevelsDatabase db = DatabaseWithLevels(3);
    struct Case {
        int index;
        int expected;
    };
    // The first three indices lie inside the list, and 3 is the first one past its end. The
    // products show the remainder at work: 7 leaves 1 and 3002 leaves 2 when divided by 3 levels.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {2 * 3 + 1, 1}, {3 * 1000 + 2, 2}};
    LogCapture log;
    for (const Case& c : cases) {
        EXPECT_EQ(PlayedLevel(db, c.index), c.expected) << "saved level index " << c.index;
    }
    EXPECT_TRUE(log.Entries().empty()) << "an index the game flow produces is not an error";
}

TEST(LevelsDatabaseTest, NegativeIndexIsLoggedAndStillPlaysALevel) {
    // The remainder operator of C++ keeps the sign of the dividend, so -1 % 3 is -1 and cannot be
    // used as a list index. The expected values are the wrapped ones in 0..2: -1 + 3 = 2, -3 + 3 =
    // 0 and -7 + 9 = 2.
    const LevelsDatabase db = DatabaseWithLevels(3);
    LogCapture log;
    EXPECT_EQ(PlayedLevel(db, -1), 2);
    EXPECT_EQ(PlayedLevel(db, -3), 0);
    EXPECT_EQ(PlayedLevel(db, -7), 2);
    // One entry per call: a repeated bad index is reported again. The size is asserted because the
    // next lines index into the entries.
    ASSERT_EQ(log.Entries().size(), 3u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
    // The message must give both the index asked for and the one used in its place, here -1 and 2.
    EXPECT_EQ(log.Entries()[0].text, "[LevelsDatabase]: GetLevelByIndex(-1) with a negative index; using level index 2.");
}

TEST(LevelsDatabaseTest, EmptyDatabaseLogsAnErrorInsteadOfDividingByZero) {
    const LevelsDatabase db;
    LogCapture log;
    // The result is a reference, so even a database without levels has to hand back a level that
    // outlives the call. Its swimmer list is read on the next line.
    const Level& level = db.GetLevelByIndex(4);
    EXPECT_TRUE(level.CharactersList().empty());
    // Only a part of the message is matched, so the rest of its wording may change without
    // breaking this test.
    EXPECT_EQ(log.CountContaining("on a database without levels"), 1);
}

TEST(LevelsDatabaseTest, InitMakesTheDatabaseActiveUntilItIsDestroyed) {
    // The active database is one pointer shared by the whole process. It is kept here and put back
    // at the end so that this test leaves the other tests' state as it found it.
    LevelsDatabase* const previous = LevelsDatabase::instance;
    {
        // The inner block ends the life of db before the last check, which is what makes the
        // destructor's effect visible.
        LevelsDatabase db = DatabaseWithLevels(2);
        db.Init();
        EXPECT_EQ(LevelsDatabase::Data(), &db);
        EXPECT_EQ(LevelsDatabase::Data()->LevelsAmount(), 2);
    }
    EXPECT_EQ(LevelsDatabase::Data(), nullptr) << "a destroyed database must not stay reachable";
    // The checks above are EXPECTs, which do not leave the function, so this line also runs after
    // one of them has failed.
    LevelsDatabase::instance = previous;
}

TEST(LevelsDatabaseTest, GetItemReturnsTheFirstEntryOfAKindOrNone) {
    const LevelsDatabase db({}, {LevelItem(Item::Coin, "CoinA"), LevelItem(Item::Rock, "Rock"), LevelItem(Item::Coin, "CoinB")});
    // Asserted rather than expected, since the next line dereferences the pointer.
    ASSERT_NE(db.GetItem(Item::Coin), nullptr);
    EXPECT_EQ(db.GetItem(Item::Coin)->ObjectTemplate(), "CoinA");
    EXPECT_EQ(db.GetItem(Item::Rock)->ObjectTemplate(), "Rock");
    EXPECT_EQ(db.GetItem(Item::MovingObstacle), nullptr);
}

TEST(LevelsDatabaseTest, AddMissingItemsKeepsTheLastDuplicateAndAppendsMissingKindsInOrder) {
    // The same table as in the look-up test, where GetItem finds CoinA. The repair keeps CoinB
    // instead, so on a table with duplicates it changes which template a kind resolves to.
    LevelsDatabase db({}, {LevelItem(Item::Coin, "CoinA"), LevelItem(Item::Rock, "Rock"), LevelItem(Item::Coin, "CoinB")});
    LogCapture log;
    db.AddMissingItems();

    // The table holds two coin entries, which gives one warning. The kinds that get appended are
    // not reported, as the total of one entry shows.
    EXPECT_EQ(log.Count("There was levelItems for same Item"), 1);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Warning);
    // CoinA is dropped, Rock and CoinB keep their relative order, and the absent kinds follow in
    // the order of their numbers: StartPoint 0, Character 1, MovingObstacle 5.
    const std::vector<LevelItem> expected = {LevelItem(Item::Rock, "Rock"), LevelItem(Item::Coin, "CoinB"),
                                             LevelItem(Item::StartPoint), LevelItem(Item::Character),
                                             LevelItem(Item::MovingObstacle)};
    EXPECT_EQ(db.Items(), expected);
    // The expected list builds its StartPoint entry with the same one-argument constructor, so
    // equality alone would not show that an appended entry has an empty template name.
    EXPECT_TRUE(db.Items()[2].ObjectTemplate().empty());
}

TEST(LevelsDatabaseTest, AddMissingItemsLeavesACompleteTableAlone) {
    // Out of numeric order on purpose: the repair must not sort a table it does not need to fix.
    const std::vector<LevelItem> table = {
        LevelItem(Item::Rock, "Rock"), LevelItem(Item::StartPoint, "StartPoint"), LevelItem(Item::Coin, "Coin"),
        LevelItem(Item::MovingObstacle, "MovingObstacle"), LevelItem(Item::Character, "Character")};
    // The database gets a copy, so table still holds the original order for the comparison below.
    LevelsDatabase db({}, table);
    LogCapture log;
    db.AddMissingItems();
    EXPECT_EQ(db.Items(), table);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(LevelRecordsTest, DefaultsAndConstructors) {
    const Level level;
    // The literal 5 pins the default itself; comparing with the constant would let a changed
    // default pass.
    EXPECT_EQ(level.MaxWaitingDuration(), 5.0f);
    EXPECT_TRUE(level.CharactersList().empty());
    EXPECT_TRUE(level.ItemsList().empty());

    const ItemSave placement(Item::Character, Vector3(1, 0, 2), Vector3(0, 90, 0), Vector3(2, 2, 2));
    const Kestrel::CharacterSave swimmer(placement, 1);
    // A swimmer built from a placement starts with the full share. Any other share has to be set
    // afterwards with SetWaitingPercentage.
    EXPECT_EQ(swimmer.WaitingPercentage(), 1.0f);
    EXPECT_EQ(swimmer.ItemSave(), placement);

    // The authoring form: lists, start point and waiting time kept, camera placement dropped.
    const MovingObstacleSave obstacle{MovingObstacleType::Circle, 9.0f, {}, {}, Vector3(0, 0, 1), 2.0f, true, true};
    const Level authored({placement}, Vector3(0, 0, -6), {swimmer}, {obstacle}, Vector3(0, 20, 0), Vector3(90, 0, 0), 8.0f);
    EXPECT_EQ(authored.StartPoint(), Vector3(0, 0, -6));
    EXPECT_EQ(authored.ItemsList(), std::vector<ItemSave>{placement});
    EXPECT_EQ(authored.CharactersList(), std::vector<Kestrel::CharacterSave>{swimmer});
    EXPECT_EQ(authored.MovingObstaclesList(), std::vector<MovingObstacleSave>{obstacle});
    EXPECT_EQ(authored.MaxWaitingDuration(), 8.0f);

    // The levels file tests expect these same values for speed, radius and the two flags when a
    // file leaves the members out, so a change here also changes how such files load.
    const MovingObstacleSave fresh;
    EXPECT_EQ(fresh.type, MovingObstacleType::Linear);
    EXPECT_EQ(fresh.movementSpeed, 15.0f);
    EXPECT_EQ(fresh.circlarMovementRadius, 1.0f);
    EXPECT_TRUE(fresh.loopedMovement);
    EXPECT_FALSE(fresh.inverseDirection);
}

TEST(ItemTest, NamesAndValuesAreTheStoredOnes) {
    // Pools of placed items are named after the kind, and files store the numbers.
    EXPECT_EQ(Kestrel::ToString(Item::Coin), "Coin");
    EXPECT_EQ(Kestrel::ToString(Item::Rock), "Rock");
    // No kind has the value 7, so the text falls back to the number itself.
    EXPECT_EQ(Kestrel::ToString(static_cast<Item>(7)), "7");
    EXPECT_EQ(Kestrel::ItemFromInt(50), Item::Rock);
    // The numbering has gaps, and 2 lies in one of them. The conversion answers with no value, so
    // callers must check before using the result.
    EXPECT_EQ(Kestrel::ItemFromInt(2), std::nullopt);
    std::vector<int> values;
    for (Item item : Kestrel::ALL_ITEMS) values.push_back(static_cast<int>(item));
    // Changing one of these numbers would turn the items in existing level files into another kind
    // or make those files unreadable.
    EXPECT_EQ(values, (std::vector<int>{0, 1, 3, 5, 50}));
}

}  // namespace
}  // namespace Kestrel::CoveRun
