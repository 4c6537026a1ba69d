// The one SQLite statement wrapper against a real database file: values in and out, every
// kind of failure logged once with SQLite's reason (or handed to the caller's handler), and a
// statement kept between uses.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <random>
#include <stdexcept>

#include "Platform/Database/SqlStatement.h"
#include "Platform/Engine/Log.h"

namespace Platform::Database {
namespace {

namespace fs = std::filesystem;

// Every test runs SqlStatement against its own new SQLite file holding one empty table, with a
// LogCapture collecting what the wrapper logs. The wrapper prepares in its constructor, then takes
// values through Bind and goes forward with Run for a single execution or Step row by row. A
// failure at any of these points leaves Ok false. Statements are locals or temporaries of the test
// body, so they are gone before TearDown closes the connection, which SQLite refuses while
// prepared statements remain.
class SqlStatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random suffix keeps test processes running at the same time out of each other's
        // database.
        file = fs::temp_directory_path() / ("coverun-sql-" + std::to_string(std::random_device{}()) + ".sqlite3");
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(name TEXT PRIMARY KEY, n INTEGER, x REAL)", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void TearDown() override {
        sqlite3_close(db);
        fs::remove(file);
    }
    fs::path file;
    sqlite3* db = nullptr;
    Engine::LogCapture log;
};

TEST_F(SqlStatementTest, ValuesGoInAndComeBackAsTheyWere) {
    // The explicit length of 5 counts a, the NUL, b and the two bytes of é; without it the string
    // would end at the NUL and hold only "a".
    const std::string withNul("a\0b\xC3\xA9", 5);
    // 0.125 is exact in binary, so it can be compared with EXPECT_EQ after its trip through the
    // REAL column.
    EXPECT_TRUE(SqlStatement(db, "INSERT INTO t VALUES(?1, ?2, ?3)").Bind(1, withNul).Bind(2, std::numeric_limits<std::int64_t>::min()).Bind(3, 0.125).Run());
    EXPECT_TRUE(SqlStatement(db, "INSERT INTO t VALUES(?1, ?2, ?3)").Bind(1, "second").Bind(2, 7).Bind(3, std::optional<double>()).Run());
    // The smallest 64-bit integer sorts before 7, which fixes the order in which the two rows are
    // checked.
    SqlStatement q(db, "SELECT name, n, x FROM t ORDER BY n");
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.Text(0), withNul);
    EXPECT_EQ(q.Int(1), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(q.OptionalDouble(2), 0.125);
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.Text(0), "second");
    EXPECT_FALSE(q.OptionalDouble(2));
    // Running out of rows also makes Step return false; Ok staying true is what tells the end from
    // a failure.
    EXPECT_FALSE(q.Step());
    EXPECT_TRUE(q.Ok());
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SqlStatementTest, EveryFailureIsLoggedOnceWithSqlitesReasonAndReadsAsFailed) {
    // The constructor has already logged the syntax error, and the Bind, Step and Run that follow
    // must add nothing to that one entry.
    SqlStatement broken(db, "SELECT FROM nowhere");
    EXPECT_FALSE(broken.Ok());
    EXPECT_FALSE(broken.Bind(1, 3).Step()) << "a statement that did not prepare never runs";
    EXPECT_FALSE(broken.Run());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, Engine::LogLevel::Error);
    EXPECT_NE(log.Entries()[0].text.find("[SQLite] cannot prepare a statement: near \"FROM\": syntax error"), std::string::npos) << log.Entries()[0].text;

    log.Clear();
    EXPECT_TRUE(SqlStatement(db, "INSERT INTO t VALUES('dup', 1, 1)").Run());
    // This statement prepares well and fails only when run, because name is the primary key and
    // 'dup' is taken.
    SqlStatement again(db, "INSERT INTO t VALUES('dup', 2, 2)");
    EXPECT_FALSE(again.Run());
    EXPECT_FALSE(again.Ok());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].text.find("UNIQUE constraint failed: t.name"), std::string::npos) << log.Entries()[0].text;

    log.Clear();
    // The statement has one parameter, so index 2 is out of range and the failed Bind alone turns
    // Ok false.
    SqlStatement outOfRange(db, "SELECT ?1");
    outOfRange.Bind(2, 5);
    EXPECT_FALSE(outOfRange.Ok());
    EXPECT_EQ(log.CountContaining("cannot bind a value"), 1);
}

TEST_F(SqlStatementTest, ACallersHandlerTakesTheFailureInsteadOfTheLog) {
    int code = 0;
    std::string what;
    // Nothing is run here: the handler is called from within the constructor, so both locals are
    // filled by the next line.
    SqlStatement(db, "SELECT nothing FROM t WHERE", [&](int c, const std::string& w) {
        code = c;
        what = w;
    });
    EXPECT_EQ(code, SQLITE_ERROR);
    EXPECT_EQ(what, "cannot prepare a statement");
    EXPECT_TRUE(log.Entries().empty());
    auto throwing = [](int, const std::string& w) { throw std::runtime_error(w); };
    // One value for three columns fails at prepare, so the exception leaves the constructor and
    // Run is never reached.
    EXPECT_THROW(SqlStatement(db, "INSERT INTO t VALUES(NULL)", throwing).Run(), std::runtime_error);
}

TEST_F(SqlStatementTest, AKeptStatementIsHandedBackResetAndRunsAgain) {
    SqlStatement(db, "INSERT INTO t VALUES('a', 1, 0), ('b', 2, 0)").Run();
    sqlite3_stmt* kept = nullptr;
    {
        SqlStatement q(db, "SELECT n FROM t WHERE name = ?1");
        q.Bind(1, "b");
        ASSERT_TRUE(q.Step());
        EXPECT_EQ(q.Int(0), 2);
        // Release takes the statement out of q, so the end of this scope must leave it alive.
        kept = q.Release();
    }
    ASSERT_NE(kept, nullptr);
    // q stopped on a row without reading to the end, which would keep the statement busy had
    // Release not reset it.
    EXPECT_EQ(sqlite3_stmt_busy(kept), 0) << "released statements hold no read transaction";
    // Binding "a" over the earlier "b" must give 1, not 2.
    SqlStatement again(db, "SELECT n FROM t WHERE name = ?1", {}, kept);
    again.Bind(1, "a");
    ASSERT_TRUE(again.Step());
    EXPECT_EQ(again.Int(0), 1);
}

}  // namespace
}  // namespace Platform::Database
