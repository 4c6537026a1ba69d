// The hub store against real SQLite files: schema and migrations, refusing what it must not
// touch, the rules for the game on fire, and the values it refuses.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Support/HubTestEnv.h"

namespace Platform::AndroidBridge::Desktop {
namespace {

using HubTest::HubEnv;

// Runs SQL on a connection of its own, past HubStore, so a test can bring the file into a state
// that the store's methods are not asked for. sqlite3_open creates a missing file. A failed ASSERT
// here leaves only this helper, and the calling test goes on.
void Exec(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // The message was allocated by SQLite and has to go back through its own free, which accepts
    // the null left by a successful run.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Opens the store and reads the identity in one try block, so a refusal counts whether the
// constructor or the first read throws it. If nothing throws, the failure is recorded and Io is
// returned, a kind that none of the callers here expects.
HubStoreError::Kind KindOfOpening(const std::filesystem::path& file, HubStore::Access access) {
    try {
        HubStore store(file, access, std::chrono::milliseconds(50));
        store.GetIdentity();
    } catch (const HubStoreError& e) {
        return e.GetKind();
    }
    ADD_FAILURE() << "the store opened";
    return HubStoreError::Kind::Io;
}

TEST(HubStoreTest, CreatesAVersionedWalStoreThatTheGameReadsAfresh) {
    HubEnv env;
    {
        // The inner scope closes the hub's connection before the game opens its own, so the
        // identity has to come from the file.
        HubStore hub = env.Store();
        EXPECT_EQ(hub.SchemaVersion(), HubStore::SCHEMA_VERSION);
        hub.SignIn("u-42", "REF9");
    }
    // This connection stays open across the sign-out below. The last GetIdentity must query the
    // file again, so an identity cached at the first read would fail the test.
    HubStore game(env.StorePath(), HubStore::Access::Read, HubStore::GAME_BUSY_TIMEOUT);
    ASSERT_TRUE(game.GetIdentity());
    EXPECT_EQ(game.GetIdentity()->userId, "u-42");
    env.Store().SignOut();
    EXPECT_FALSE(game.GetIdentity()) << "an open connection still sees the other program's write";

    // The journal mode is read over a plain connection because WAL is recorded in the database
    // file and holds for whoever opens it next.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(env.StorePath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The text belongs to the statement, so it has to be compared before sqlite3_finalize.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(HubStoreTest, AnEmptyDatabaseReadsAsAnEmptyHubAndIsMigratedByTheFirstWrite) {
    HubEnv env;
    // This creates the file, so the store meets an existing database at schema version 0 and not a
    // missing one.
    Exec(env.StorePath(), "PRAGMA user_version = 0");
    HubStore reader(env.StorePath(), HubStore::Access::Read, HubStore::GAME_BUSY_TIMEOUT);
    EXPECT_EQ(reader.SchemaVersion(), 0);
    EXPECT_FALSE(reader.GetIdentity());
    EXPECT_TRUE(reader.Games().empty());
    EXPECT_FALSE(reader.CurrentGameOnFire(0));

    // Opening for writing is what migrates: the version is current before any write method is
    // called, even while the reader still has the file open.
    HubStore writer(env.StorePath(), HubStore::Access::WriteExisting, HubStore::GAME_BUSY_TIMEOUT);
    EXPECT_EQ(writer.SchemaVersion(), HubStore::SCHEMA_VERSION);
    // The date is accepted although no game list was imported, so a game need not be listed before
    // it records a play.
    writer.SetLastPlayDate("com.ferrox.coverun", 1000);
}

TEST(HubStoreTest, StoresItMustNotUseAreRefusedAndLeftByteForByte) {
    HubEnv env;
    // Missing: neither the game's reads nor its writes create a hub.
    EXPECT_EQ(KindOfOpening(env.StorePath(), HubStore::Access::Read), HubStoreError::Kind::Missing);
    EXPECT_EQ(KindOfOpening(env.StorePath(), HubStore::Access::WriteExisting), HubStoreError::Kind::Missing);
    // Checked after both attempts, because SQLite creates the file when a database is opened with
    // its default flags.
    EXPECT_FALSE(std::filesystem::exists(env.StorePath()));

    // Not a database at all.
    { std::ofstream(env.StorePath(), std::ios::binary) << std::string(8192, 'x'); }
    // Kept for the comparison after the attempts. A run of x lacks the header that SQLite
    // databases start with, so even Create has to fail here and must not lay a new hub over the
    // file.
    const std::string garbage = HubEnv::ReadFile(env.StorePath());
    for (auto access : {HubStore::Access::Read, HubStore::Access::WriteExisting, HubStore::Access::Create}) {
        EXPECT_EQ(KindOfOpening(env.StorePath(), access), HubStoreError::Kind::Corrupt);
    }
    EXPECT_EQ(HubEnv::ReadFile(env.StorePath()), garbage);

    // Written by a newer hub.
    std::filesystem::remove(env.StorePath());
    // A genuine hub comes first, so the version number set next is the only thing that can cause
    // the refusal. The 7 has to stay above SCHEMA_VERSION for this case to mean a newer schema.
    env.Store().SignIn("u-1", "");
    Exec(env.StorePath(), "PRAGMA user_version = 7");
    // In WAL mode the latest changes may still sit in the side file. The checkpoint moves them
    // into the main file, so the bytes read next include the new version and no later checkpoint
    // of them can disturb the comparison.
    Exec(env.StorePath(), "PRAGMA wal_checkpoint(TRUNCATE)");
    const std::string newer = HubEnv::ReadFile(env.StorePath());
    for (auto access : {HubStore::Access::Read, HubStore::Access::WriteExisting, HubStore::Access::Create}) {
        EXPECT_EQ(KindOfOpening(env.StorePath(), access), HubStoreError::Kind::NewerSchema);
    }
    EXPECT_EQ(HubEnv::ReadFile(env.StorePath()), newer);
}

TEST(HubStoreTest, AWriterHoldingTheStoreMakesWritesBusyButNotReads) {
    HubEnv env;
    env.Store().SignIn("u-1", "R");
    env.Store().ImportGames(HubStore::ParseGameList(R"([{"bundle":"com.ferrox.coverun"}])"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(env.StorePath().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, and the open transaction holds it until the
    // COMMIT below. WAL readers go on seeing the last committed state meanwhile.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO play_dates VALUES ('com.a.b', 5);", nullptr, nullptr, nullptr), SQLITE_OK);

    // Opening has to succeed without the write lock, which the other connection already holds. The
    // 50 ms wait keeps the refused write short.
    HubStore game(env.StorePath(), HubStore::Access::WriteExisting, std::chrono::milliseconds(50));
    EXPECT_EQ(game.GetIdentity()->userId, "u-1");
    try {
        game.SetLastPlayDate("com.ferrox.coverun", 10);
        ADD_FAILURE() << "the write went through a held lock";
    } catch (const HubStoreError& e) {
        EXPECT_EQ(e.GetKind(), HubStoreError::Kind::Busy);
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The same store object is used again after the lock is released: a Busy error must leave its
    // connection usable.
    game.SetLastPlayDate("com.ferrox.coverun", 10);
    EXPECT_EQ(game.Games().at(0).lastPlayDate, 10);
}

TEST(HubStoreTest, PackageNamesAreAndroidNamesOnly) {
    struct Case {
        const char* name;
        bool valid;
    };
    // A name needs at least two parts, so "com" fails and "a.b" passes. No part may be empty or
    // start with a digit. Shell characters, slashes, spaces and a trailing newline are refused as
    // well.
    for (const Case& c : {Case{"com.ferrox.coverun", true}, Case{"a.b", true}, Case{"com.x_y.Game2", true}, Case{"com", false},
                          Case{"", false}, Case{"com..x", false}, Case{".com.x", false}, Case{"com.x.", false}, Case{"com.1x", false},
                          Case{"com.x;rm -rf ~", false}, Case{"com.x$(id)", false}, Case{"../../etc/passwd", false},
                          Case{"com/x/y", false}, Case{"com.x y", false}, Case{"com.x\n", false}}) {
        EXPECT_EQ(HubStore::IsValidPackageName(c.name), c.valid) << c.name;
    }
    HubEnv env;
    HubStore hub = env.Store();
    EXPECT_THROW(hub.SetLastPlayDate("com.x;reboot", 1), HubStoreError);
    // The package name is valid here, so the relative program path is what causes the refusal.
    EXPECT_THROW(hub.RegisterApp("com.x.y", {"relative/prog"}), HubStoreError);
    // A refused registration must not leave a partial entry behind.
    EXPECT_TRUE(hub.Apps().empty());
}

TEST(HubStoreTest, GameListsThatAreNotListsOfGamesAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // Each text breaks one rule, from the outer form inwards: JSON at all, an array, objects in
    // it, a usable bundle, a valid name, a numeric date. A bundle of 7 is reported like an absent
    // one.
    for (const Case& c : {Case{"", "not JSON"}, Case{"{\"bundle\":\"com.a.b\"}", "must be a JSON array"}, Case{"[1]", "not a JSON object"},
                          Case{"[{\"title\":\"x\"}]", "no \"bundle\""}, Case{"[{\"bundle\":7}]", "no \"bundle\""},
                          Case{"[{\"bundle\":\"com.a;b\"}]", "not an Android package name"},
                          Case{"[{\"bundle\":\"com.a.b\",\"lastPlayDate\":\"yesterday\"}]", "lastPlayDate"}}) {
        try {
            HubStore::ParseGameList(c.text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const HubStoreError& e) {
            EXPECT_EQ(e.GetKind(), HubStoreError::Kind::Invalid);
            // Only a part of the message is compared, so its wording may change around the reason.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(HubStoreTest, TheGameListKeepsOrderRecordsAndPlayDates) {
    HubEnv env;
    HubStore hub = env.Store();
    // The third entry repeats the first package without a title. Repeated packages are neither
    // merged nor refused.
    hub.ImportGames(HubStore::ParseGameList(
        R"([{"bundle":"com.a.one","title":"One"},{"bundle":"com.a.two","lastPlayDate":300},{"bundle":"com.a.one"}])"));
    // Play dates go by package, so 100.5 shows up on both com.a.one entries, while com.a.two keeps
    // its imported 300.
    hub.SetLastPlayDate("com.a.one", 100.5);
    EXPECT_EQ(hub.GamesJson(),
              R"([{"bundle":"com.a.one","title":"One","lastPlayDate":100.5},{"bundle":"com.a.two","lastPlayDate":300.0},{"bundle":"com.a.one","lastPlayDate":100.5}])");
    // A new list keeps the dates the game wrote.
    hub.ImportGames(HubStore::ParseGameList(R"([{"bundle":"com.a.one"}])"));
    // The import replaces the list, so com.a.two is gone. The new entry brings no date, and 100.5
    // can only come from what was stored earlier.
    ASSERT_EQ(hub.Games().size(), 1u);
    EXPECT_EQ(hub.Games()[0].lastPlayDate, 100.5);
}

TEST(HubStoreTest, TheNextGameOnFireIsTheLeastRecentlyPlayedOtherGame) {
    HubEnv env;
    HubStore hub = env.Store();
    const double now = 1'000'000;
    EXPECT_FALSE(hub.SetNextGameOnFire("com.ferrox.coverun", now + 60, now)) << "an empty list has nothing to promote";

    // The caller has the oldest date, 1, but may not choose itself. Of the others, com.g.c and
    // com.g.d tie at 100 and com.g.c is listed first.
    hub.ImportGames(HubStore::ParseGameList(R"([{"bundle":"com.ferrox.coverun","lastPlayDate":1},
        {"bundle":"com.g.b","lastPlayDate":300},{"bundle":"com.g.c","lastPlayDate":100},{"bundle":"com.g.d","lastPlayDate":100}])"));
    EXPECT_EQ(hub.SetNextGameOnFire("com.ferrox.coverun", now + 60, now), "com.g.c") << "oldest other game, ties in list order";
    EXPECT_EQ(hub.CurrentGameOnFire(now + 59), "com.g.c");
    EXPECT_FALSE(hub.CurrentGameOnFire(now + 60)) << "the period ends at its end time";
    EXPECT_EQ(hub.LastFire()->setBy, "com.ferrox.coverun");

    // A running period of another game stays, whoever asks.
    EXPECT_EQ(hub.SetNextGameOnFire("com.g.b", now + 500, now + 10), "com.g.c");
    // The request for now + 500 was answered with the running game and did not lengthen its
    // period.
    EXPECT_EQ(*hub.LastFire()->until, now + 60);
    // The game on fire itself asking hands it on.
    EXPECT_EQ(hub.SetNextGameOnFire("com.g.c", now + 500, now + 10), "com.ferrox.coverun") << "now the oldest other game";

    // Periods that do not end in the future are refused and change nothing.
    EXPECT_THROW(hub.SetNextGameOnFire("com.ferrox.coverun", now, now + 10), HubStoreError);
    // NaN compares false with every number, so a check written only as "until <= now" would let it
    // through.
    EXPECT_THROW(hub.SetNextGameOnFire("com.ferrox.coverun", std::nan(""), now), HubStoreError);
    EXPECT_EQ(hub.LastFire()->bundle, "com.ferrox.coverun");
}

TEST(HubStoreTest, AnInterstitialAllowsAPeriodOnlyWhenNoneRunsAndTheCycleHasPassed) {
    HubEnv env;
    HubStore hub = env.Store();
    EXPECT_TRUE(hub.SetInterstitialDate("com.ferrox.coverun", 1000, 3600)) << "no period ever ran";
    // The period ends at 2000, and the cycle of 3600 counts from that end, so the next one is
    // allowed from 5600: 5599 is refused and 5600 accepted.
    hub.SetFire("com.g.b", 2000.0, "hublo");
    EXPECT_FALSE(hub.SetInterstitialDate("com.ferrox.coverun", 1500, 3600)) << "a period runs";
    EXPECT_FALSE(hub.SetInterstitialDate("com.ferrox.coverun", 2000 + 3599, 3600)) << "within the cycle after it";
    EXPECT_TRUE(hub.SetInterstitialDate("com.ferrox.coverun", 2000 + 3600, 3600));
    hub.SetFire("com.g.b", std::nullopt, "hublo");
    // Neither a very late time nor a cycle of zero helps while the period has no end.
    EXPECT_FALSE(hub.SetInterstitialDate("com.ferrox.coverun", 1e12, 0)) << "a period without end";
    EXPECT_THROW(hub.SetInterstitialDate("com.ferrox.coverun", 10, -1), HubStoreError);
}

}  // namespace
}  // namespace Platform::AndroidBridge::Desktop
