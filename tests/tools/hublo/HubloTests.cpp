// The hub app as the player and the game meet it: the built hublo program run as a real
// process against a hub store in a temporary directory.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "Support/HubTestEnv.h"
#include "Support/HubloProcess.h"

namespace {

using HubTest::HubEnv;
using HubTest::RunHublo;
using Platform::AndroidBridge::Desktop::HubStore;

// Starts the built program with a list of arguments, checks its exit status and what it printed,
// and then often opens the store file directly to see what was really written. The fixture gives
// each test its own HubEnv, and Hublo passes that environment's directory to every run, so the
// commands of one test build on each other's state and tests do not share any. Order matters
// within a test: a sign-in or another writing command has to come before the store is opened with
// Read access.
class HubloTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so an unbuilt program gives this
    // one message instead of a row of failed commands.
    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(HubTest::HubloBinary())) << "build the hublo target first"; }
    HubTest::ProcessResult Hublo(std::vector<std::string> args) { return RunHublo(env.Dir(), std::move(args)); }
    HubEnv env;
};

TEST_F(HubloTest, HelpListsEveryCommand) {
    const auto r = Hublo({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* command : {"signin --user ID", "signout", "games import FILE", "games list", "fire show", "fire set PACKAGE",
                                "apps register PACKAGE -- ARGV", "apps list", "apps remove", "launch PACKAGE", "status"}) {
        EXPECT_NE(r.out.find(command), std::string::npos) << command;
    }
}

// Runs a command that only reads before anything has been written. It must succeed with empty
// answers, and the store file must still be absent afterwards, so reading may not create it as a
// side effect.
TEST_F(HubloTest, AnEmptyHubShowsNothingAndCreatesNothing) {
    const auto r = Hublo({"status"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Not signed in"), std::string::npos);
    EXPECT_NE(r.out.find("Game on fire: none"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(env.StorePath()));
}

TEST_F(HubloTest, SignInImportAndFireAreWhatTheGameReads) {
    ASSERT_EQ(Hublo({"signin", "--user", "u-123", "--ref", "REF-9"}).status, 0);
    StoreTest::WriteText(env.Dir() / "games.json",
                         R"([{"bundle":"com.ferrox.coverun","title":"Cove Run","lastPlayDate":1700000000},{"bundle":"com.ferrox.jellylink","title":"Jelly Link"}])");
    const auto imported = Hublo({"games", "import", (env.Dir() / "games.json").string()});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find("Imported 2 games"), std::string::npos);
    // The end must lie in the future when the command runs, since a past end is refused. It must
    // also lie beyond the 1'800'000'000 used as the current time below. 4000000000 satisfies both
    // and does not fit a signed 32-bit integer, so a narrowed timestamp would show up here.
    ASSERT_EQ(Hublo({"fire", "set", "com.ferrox.jellylink", "--until", "4000000000"}).status, 0);

    HubStore store(env.StorePath(), HubStore::Access::Read, HubStore::GAME_BUSY_TIMEOUT);
    EXPECT_EQ(store.GetIdentity()->userId, "u-123");
    EXPECT_EQ(store.GetIdentity()->refCode, "REF-9");
    // The time is passed in, so the answer does not depend on the day the test runs.
    EXPECT_EQ(store.CurrentGameOnFire(1'800'000'000), "com.ferrox.jellylink");
    ASSERT_EQ(store.Games().size(), 2u);
    EXPECT_TRUE(store.FindApp("com.ferrox.hublo")) << "signing in installs the hub itself";

    const auto status = Hublo({"status"});
    EXPECT_NE(status.out.find("Signed in: user u-123, referral code REF-9"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("com.ferrox.coverun  \"Cove Run\"  last played 2023-11-14 22:13:20 UTC (1700000000)"), std::string::npos) << status.out;
    // Jelly Link was imported without a lastPlayDate. A missing date has to read as never played,
    // not as a date in 1970.
    EXPECT_NE(status.out.find("com.ferrox.jellylink  \"Jelly Link\"  never played"), std::string::npos);
    EXPECT_NE(status.out.find("Game on fire: com.ferrox.jellylink until"), std::string::npos);

    ASSERT_EQ(Hublo({"signout"}).status, 0);
    // The store object was opened before the sign-out ran in another process. Seeing no identity
    // through it shows that reads go to the file again and are not answered from what was read
    // earlier.
    EXPECT_FALSE(store.GetIdentity());
}

// First builds a small known state: one user without a referral code, one game and the hub's own
// app entry. Every refused command then runs against that same store, and the checks at the end
// compare it with the starting state, so a single command that wrote before refusing would be
// caught.
TEST_F(HubloTest, BadInputIsRefusedWithAReasonAndTheStoreIsUntouched) {
    ASSERT_EQ(Hublo({"signin", "--user", "u-1"}).status, 0);
    StoreTest::WriteText(env.Dir() / "games.json", R"([{"bundle":"com.g.a"}])");
    ASSERT_EQ(Hublo({"games", "import", (env.Dir() / "games.json").string()}).status, 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    // Both files are valid JSON, so they get past the parser and fail on meaning: the first is an
    // object where a list is expected, the second a list whose bundle carries shell text. The file
    // nothing.json in the cases is never written.
    StoreTest::WriteText(env.Dir() / "object.json", R"({"bundle":"com.g.b"})");
    StoreTest::WriteText(env.Dir() / "shell.json", R"([{"bundle":"com.g.b; rm -rf ~"}])");
    // Status 2 goes with a request that is wrong in itself, such as a bad name, value or file
    // content. Status 1 goes with a well-formed request that cannot be met, here an unreadable
    // file or a package that is not installed. The byte strings separate two checks: \xc2\x85 is
    // correct UTF-8 for U+0085, so it passes the encoding check and must be caught as a control
    // character, while \xed\xa0\x80 would decode to U+D800 and fails as encoding. 101 letters is
    // one more than the limit.
    const Case cases[] = {
        {{"games", "import", (env.Dir() / "object.json").string()}, 2, "must be a JSON array"},
        {{"games", "import", (env.Dir() / "shell.json").string()}, 2, "not an Android package name"},
        {{"games", "import", (env.Dir() / "nothing.json").string()}, 1, "cannot read"},
        {{"fire", "set", "com.g.b$(reboot)"}, 2, "not an Android package name"},
        {{"fire", "set", "com.g.b", "--until", "soon"}, 2, "fire set PACKAGE"},
        {{"apps", "register", "../../bin/sh", "--", "/bin/true"}, 2, "not an Android package name"},
        {{"apps", "register", "com.g.b", "--", "no-such-program-anywhere"}, 2, "no program"},
        {{"launch", "com.g.b", "--extra", "a b=c"}, 2, "an extra is KEY=VALUE"},
        {{"launch", "com.g.unknown"}, 1, "is not installed"},
        {{"dance"}, 2, "unknown command"},
        {{"fire", "set", "com.g.b", "--until", "1000"}, 2, "is in the past"},
        {{"signin", "--user", "player\xff"}, 2, "the user id is not valid UTF-8"},
        {{"signin", "--user", "u-2", "--ref", "R\xc3"}, 2, "the referral code is not valid UTF-8"},
        {{"signin", "--user", "\xc0\xaf"}, 2, "not valid UTF-8"},  // an overlong "/"
        {{"signin", "--user", "\xed\xa0\x80"}, 2, "not valid UTF-8"},  // a lone surrogate
        {{"signin", "--user", "u\n2"}, 2, "the user id holds a control character"},
        {{"signin", "--ref", "R\x1b[31m"}, 2, "holds a control character"},
        {{"signin", "--user", "u\xc2\x85"}, 2, "holds a control character"},  // C1 next line
        {{"signin", "--user", std::string(101, 'u')}, 2, "longer than 100 characters"},
    };
    for (const Case& c : cases) {
        const auto r = Hublo(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    HubStore store(env.StorePath(), HubStore::Access::Read, HubStore::GAME_BUSY_TIMEOUT);
    ASSERT_EQ(store.Games().size(), 1u);
    EXPECT_EQ(store.Games()[0].bundle, "com.g.a");
    EXPECT_FALSE(store.LastFire());
    EXPECT_EQ(store.Apps().size(), 1u) << "only the hub itself";
    EXPECT_EQ(store.GetIdentity()->userId, "u-1") << "a refused sign-in writes nothing";
    // The accepted sign-in gave no referral code, so an empty one shows that neither refused code
    // was stored on its own.
    EXPECT_EQ(store.GetIdentity()->refCode, "");
}

TEST_F(HubloTest, IdentitiesAtTheLimitsAreTaken) {
    // 100 characters, most of them two or three bytes long: the limit counts characters.
    std::string user = "\xc3\xa9l\xc3\xa8ve-";
    while (user.size() < 300) user += "\xe2\x82\xac";  // the euro sign
    // The opening text is 6 characters in 8 bytes. Adding 3 bytes at a time until 300 is reached
    // takes 98 euro signs, which makes 302 bytes and 104 characters.
    std::size_t characters = 0;
    // UTF-8 continuation bytes have 10 as their top two bits, so counting the other bytes counts
    // characters.
    for (unsigned char c : user) characters += (c & 0xC0) != 0x80;
    // Cuts whole euro signs off the end: 4 characters too many means 12 bytes, leaving 290 bytes
    // and exactly 100 characters. Cutting any other number of bytes could split a character and
    // make the id invalid.
    user.resize(user.size() - 3 * (characters - 100));
    // The referral code begins with a four-byte character, the longest form UTF-8 has.
    const auto r = Hublo({"signin", "--user", user, "--ref", "\xf0\x9f\x8c\x8a wave"});
    ASSERT_EQ(r.status, 0) << r.err;
    HubStore store(env.StorePath(), HubStore::Access::Read, HubStore::GAME_BUSY_TIMEOUT);
    EXPECT_EQ(store.GetIdentity()->userId, user);
    EXPECT_EQ(store.GetIdentity()->refCode, "\xf0\x9f\x8c\x8a wave");
    // Counted from the present clock, because a fixed time would some day be in the past and be
    // refused.
    EXPECT_EQ(Hublo({"fire", "set", "com.g.b", "--until", std::to_string(std::time(nullptr) + 3600)}).status, 0) << "an end in the future";
}

// Puts two kinds of unusable file in the store's place and checks that commands fail with a reason
// and leave the bytes as they were. Reading commands are refused as well as writing ones, since
// status is among them.
TEST_F(HubloTest, StoresFromANewerHubOrDamagedOnesAreNeverWritten) {
    ASSERT_EQ(Hublo({"signin", "--user", "u-1"}).status, 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(env.StorePath().c_str(), &db), SQLITE_OK);
    // Raises the schema version behind the program's back. The checkpoint moves anything in the
    // write-ahead log into the main file and empties the log, so the bytes read next already
    // include the new version and a later comparison is fair.
    sqlite3_exec(db, "PRAGMA user_version = 2; PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const std::string before = HubEnv::ReadFile(env.StorePath());
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"signin", "--user", "u-2"}, {"status"}, {"fire", "clear"}}) {
        const auto r = Hublo(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("newer hub"), std::string::npos) << r.err;
    }
    EXPECT_EQ(HubEnv::ReadFile(env.StorePath()), before);

    std::filesystem::remove(env.StorePath());
    // The log and shared-memory files belong to the database just removed. Left behind, they could
    // be taken as part of the new file of the same name.
    std::filesystem::remove(env.Dir() / "hub.sqlite3-wal");
    std::filesystem::remove(env.Dir() / "hub.sqlite3-shm");
    // Begins with the same letters as a real SQLite header, but a real one has a zero byte after
    // the 3. A check that looked only at the visible text would be fooled.
    StoreTest::WriteText(env.StorePath(), "SQLite format 3 but not really");
    const auto r = Hublo({"signin", "--user", "u-2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    EXPECT_EQ(HubEnv::ReadFile(env.StorePath()), "SQLite format 3 but not really");
}

TEST_F(HubloTest, LaunchStartsTheRegisteredArgvAndTheHubRecordsItsAction) {
    const std::filesystem::path out = env.Dir() / "started.txt";
    // With sh -c, the first argument after the script becomes $0 and the rest become $@. The
    // output path is registered as $0, so everything launch appends lands in $@ and is written one
    // argument per line.
    ASSERT_EQ(Hublo({"apps", "register", "com.g.jelly", "--", "sh", "-c", "printf '%s\\n' \"$@\" > \"$0\"", out.string()}).status, 0);
    const auto apps = Hublo({"apps", "list"});
    EXPECT_NE(apps.out.find("com.g.jelly: /"), std::string::npos) << "the program is stored by its absolute path: " << apps.out;

    // The second extra would turn into a user name if a shell expanded it on the way. It has to
    // reach the program letter for letter.
    const auto launched = Hublo({"launch", "com.g.jelly", "--extra", "level=7", "--extra", "note=$(whoami)"});
    EXPECT_EQ(launched.status, 0) << launched.err;
    std::string text;
    // Launch can return before the started program has written its file, so this polls up to 300
    // times at 10 ms, about 3 seconds, and stops at the first content.
    for (int i = 0; i < 300 && (text = HubEnv::ReadFile(out)).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(text, "--extra\nlevel=7\n--extra\nnote=$(whoami)\n");

    const auto hub = Hublo({"launch", "com.ferrox.hublo", "--extra", "action=TapJoy"});
    EXPECT_EQ(hub.status, 0);
    EXPECT_NE(hub.out.find("action = TapJoy"), std::string::npos) << hub.out;
    HubStore store(env.StorePath(), HubStore::Access::Read, HubStore::GAME_BUSY_TIMEOUT);
    // Exactly one action although two packages were launched: only the launch aimed at the hub
    // itself is recorded.
    ASSERT_EQ(store.Actions().size(), 1u);
    EXPECT_EQ(store.Actions()[0].extras["action"], "TapJoy");

    // Registering without an argv is allowed, and such an app counts as installed. Launching it
    // therefore fails for want of a launcher entry, not as an unknown package.
    ASSERT_EQ(Hublo({"apps", "register", "com.g.widget"}).status, 0);
    EXPECT_NE(Hublo({"launch", "com.g.widget"}).err.find("no launcher entry"), std::string::npos);
    ASSERT_EQ(Hublo({"apps", "remove", "com.g.jelly"}).status, 0);
    // After removal the package gives the same status as one that was never registered.
    EXPECT_EQ(Hublo({"launch", "com.g.jelly"}).status, 1);
}

}  // namespace
