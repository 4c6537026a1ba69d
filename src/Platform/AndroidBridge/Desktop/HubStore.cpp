/*
 * Keeps the hub's identity, game list, play dates, on-fire period, installed apps and recorded
 * actions in one SQLite file that several processes may have open. Opening goes through Configure,
 * which refuses a store with a newer schema before changing it and upgrades an older one unless
 * access is Read. Methods that change data check their arguments first and then work inside a
 * Transaction, which rolls back unless Commit succeeds. Read methods give an empty result while
 * the schema is missing. Failed statements end in Fail, which throws a HubStoreError. Read
 * connections also remember the identity, guarded by dataVersion_ and justChecked_.
 */
#include "Platform/AndroidBridge/Desktop/HubStore.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <utility>

#include "Platform/Application/Paths.h"
#include "Platform/Database/SqlStatement.h"
#include "Platform/Json/JsonRecord.h"

namespace Platform::AndroidBridge::Desktop {

namespace {

using Json = nlohmann::ordered_json;

// One step per schema version: step i takes a store from version i to i + 1.
constexpr const char* MIGRATIONS[] = {
    // 0 -> 1
    "CREATE TABLE identity(id INTEGER PRIMARY KEY CHECK (id = 1), user_id TEXT NOT NULL, ref_code TEXT NOT NULL);"
    "CREATE TABLE games(position INTEGER PRIMARY KEY, bundle TEXT NOT NULL, record TEXT NOT NULL);"
    "CREATE TABLE play_dates(bundle TEXT PRIMARY KEY, last_play_date REAL NOT NULL);"
    "CREATE TABLE fire(id INTEGER PRIMARY KEY CHECK (id = 1), bundle TEXT NOT NULL, until REAL, set_by TEXT NOT NULL);"
    "CREATE TABLE interstitial_dates(bundle TEXT PRIMARY KEY, last_date REAL NOT NULL, cycle_duration REAL NOT NULL);"
    "CREATE TABLE apps(package TEXT PRIMARY KEY, argv TEXT NOT NULL);"
    "CREATE TABLE actions(id INTEGER PRIMARY KEY AUTOINCREMENT, at REAL NOT NULL, package TEXT NOT NULL, extras TEXT NOT NULL);",
};
// A new migration step without a raised SCHEMA_VERSION, or the reverse, does not compile. Migrate
// relies on this when it indexes the array by version.
static_assert(std::size(MIGRATIONS) == HubStore::SCHEMA_VERSION);

// The one read whose answer a read connection keeps (see GetIdentity).
constexpr const char* IDENTITY_QUERY = "SELECT user_id, ref_code FROM identity WHERE id = 1";

// Refuses control characters, including tab and line breaks. The empty string passes, and so do
// bytes from 0x80 up, so UTF-8 text is accepted. Reading them as unsigned matters: as negative
// chars they would count as below 0x20.
bool IsText(std::string_view s) {
    if (s.size() > HubStore::MAX_TEXT_BYTES) return false;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

}  // namespace

// ---- Statements and transactions --------------------------------------------------------

class HubStore::Statement : public Database::SqlStatement {
public:
    Statement(const HubStore& store, const char* sql) : SqlStatement(Forgetting(store, sql), sql, Thrower(store)) {}
    // A statement the store keeps prepared between uses (`sql` must be a literal: it is the
    // key). A nested use of the same text gets a statement of its own.
    struct Kept {};
    Statement(HubStore& store, const char* sql, Kept) : SqlStatement(Forgetting(store, sql), sql, Thrower(store), TakeKept(store, sql)), keeper_(&store), sql_(sql) {}
    ~Statement() {
        // Only statements made with Kept have a keeper; the others are left to the base class.
        if (!keeper_) return;
        // Release resets, which ends the statement's read transaction: a kept one holds no snapshot.
        sqlite3_stmt* kept = Release();
        // Refills the slot TakeKept emptied. If a nested use of the same text has filled it
        // already, the loop finds no free slot and a second one is added.
        for (auto& [text, stmt] : keeper_->cached_) {
            if (text == sql_ && !stmt) {
                stmt = kept;
                return;
            }
        }
        keeper_->cached_.emplace_back(sql_, kept);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

private:
    // Refresh's look at the data version serves only the query right after it.
    static sqlite3* Forgetting(const HubStore& store, const char* sql) {
        // Compared by address, so the identity read must pass the IDENTITY_QUERY constant itself.
        // Any other statement clears the flag, because time may have passed since the version was
        // looked at.
        if (sql != IDENTITY_QUERY) store.justChecked_ = false;
        return store.db_;
    }
    static ErrorHandler Thrower(const HubStore& store) {
        return [&store](int code, const std::string& what) { store.Fail(code, what); };
    }
    // Takes the statement out and leaves a null in its slot, which marks it as in use. A null
    // result means that no idle statement exists for this text.
    static sqlite3_stmt* TakeKept(HubStore& store, const char* sql) {
        for (auto& [text, stmt] : store.cached_) {
            if (text == sql && stmt) return std::exchange(stmt, nullptr);
        }
        return nullptr;
    }
    HubStore* keeper_ = nullptr;
    const char* sql_ = nullptr;
};

// BEGIN IMMEDIATE takes the write lock up front, so a transaction never has to upgrade.
class HubStore::Transaction {
public:
    // Migrate has to run before BEGIN because it opens a transaction of its own, and SQLite does
    // not nest them. If BEGIN throws, the destructor does not run, so nothing is rolled back that
    // was never begun.
    explicit Transaction(HubStore& store) : store_(store) {
        if (!store.HasSchema()) store.Migrate();
        Statement(store, "BEGIN IMMEDIATE").Run();
    }
    // Reached uncommitted after an exception or an early return. It calls sqlite3_exec directly
    // because a Statement reports errors by throwing, which a destructor must not do.
    ~Transaction() {
        if (!committed_) sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // committed_ is set only after COMMIT has succeeded, so a COMMIT that fails, for example as
    // busy, is still rolled back.
    void Commit() {
        Statement(store_, "COMMIT").Run();
        committed_ = true;
        // This connection's own commits leave PRAGMA data_version as it was.
        store_.identity_.reset();
    }

private:
    HubStore& store_;
    bool committed_ = false;
};

// ---- Opening ------------------------------------------------------------------------------

std::filesystem::path HubStore::DefaultPath() { return Application::Paths::DataDir() / "hub.sqlite3"; }

// Only Access::Create may bring a new file into being; the other modes report Missing. A failed
// existence check counts as not existing.
HubStore::HubStore(const std::filesystem::path& file, Access access, std::chrono::milliseconds busyTimeout) : file_(file), access_(access) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec);
    if (!exists && access != Access::Create) throw HubStoreError(HubStoreError::Kind::Missing, "there is no hub store at " + file.string());
    // NOMUTEX leaves out SQLite's own locking of the connection, so one HubStore must not be used
    // from two threads at once.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (access == Access::Create) flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    // A constructor that throws runs no destructor: the connection is closed here instead.
    try {
        if (rc != SQLITE_OK) Fail(rc, "cannot open the hub store");
        Configure(access, busyTimeout);
    } catch (...) {
        // Kept statements are finalized before closing, since sqlite3_close_v2 keeps a connection
        // alive while statements remain. Slots holding null are fine: finalizing null does
        // nothing.
        for (auto& entry : cached_) sqlite3_finalize(entry.second);
        cached_.clear();
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

// The order counts. The busy timeout is set before the first statement, so that one already waits
// for a lock, and Refresh runs before the journal mode or schema is touched, so a store from a
// newer hub is left unchanged.
void HubStore::Configure(Access access, std::chrono::milliseconds busyTimeout) {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count()));
    // The WAL and its index stay on disk between connections: the game opens one for every
    // write, and recreating them (with a checkpoint at each close) would cost far more than
    // the call itself. Writers still checkpoint as the WAL grows.
    int persist = 1;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    if (access == Access::Read) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Refresh();
    if (access == Access::Create) {
        // Persistent in the file: every later connection, the game's too, works in WAL mode.
        Statement(*this, "PRAGMA journal_mode=WAL").Run();
    }
    // Unlike the journal mode, this setting is not stored in the file, so each writing connection
    // sets it again.
    if (access != Access::Read) Statement(*this, "PRAGMA synchronous=FULL").Run();
    if (access != Access::Read && version_ < SCHEMA_VERSION) Migrate();
}

HubStore::~HubStore() {
    for (auto& entry : cached_) sqlite3_finalize(entry.second);
    sqlite3_close_v2(db_);
}

// Tells whether no other connection has committed since the last look. The first look has nothing
// to compare with and returns false. If it records 3, a second look at 3 returns true; once
// another program commits, the number differs, the kept identity is dropped and the result is
// false.
bool HubStore::Unchanged() {
    long long version = -1;
    {
        Statement q(*this, "PRAGMA data_version", Statement::Kept{});
        if (q.Step()) version = q.Int(0);
    }
    const bool same = dataVersion_ && *dataVersion_ == version;
    if (!same) {
        dataVersion_ = version;
        identity_.reset();
    }
    return same;
}

// Brings version_ up to date and refuses a newer schema. A Read connection skips the second query
// when the data version has not moved. justChecked_ must be set last, because the statements run
// here clear it.
void HubStore::Refresh() {
    // The schema version lives in the file's header: no commit elsewhere, no new version.
    const bool unchanged = access_ == Access::Read && Unchanged();
    if (!unchanged) {
        Statement version(*this, "PRAGMA user_version", Statement::Kept{});
        version_ = version.Step() ? static_cast<int>(version.Int(0)) : 0;
    }
    // Tested even when nothing changed, so a store once found too new is refused on each later
    // Refresh as well.
    if (version_ > SCHEMA_VERSION) {
        throw HubStoreError(HubStoreError::Kind::NewerSchema, "the hub store " + file_.string() + " was written by a newer hub (schema " +
                                                                  std::to_string(version_) + ", this build knows " +
                                                                  std::to_string(SCHEMA_VERSION) + "); it was left as it is");
    }
    // The look just taken also serves the identity read that follows (one look per plug-in call).
    justChecked_ = unchanged;
}

// Does not return: every path throws, and callers rely on that.
void HubStore::Fail(int code, const std::string& what) const {
    // Extended result codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xff is 5, SQLITE_BUSY. Without the mask such variants would be reported as Io.
    const int primary = code & 0xff;
    // Without a connection, as when opening ran out of memory, there is no message to ask for, so
    // the general text for the code is used.
    std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    const std::string text = what + " (" + file_.string() + "): " + detail;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        throw HubStoreError(HubStoreError::Kind::Busy, "the hub store is in use by another program; " + text);
    }
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
        throw HubStoreError(HubStoreError::Kind::Corrupt, "the hub store is damaged and was left as it is; " + text);
    }
    throw HubStoreError(HubStoreError::Kind::Io, text);
}

// Runs the missing steps and the new version number in one transaction, so a failure part way
// leaves the old schema and the old number together. It cannot use Transaction, whose constructor
// calls Migrate.
void HubStore::Migrate() {
    // Outside the try block, because a failed BEGIN leaves nothing to roll back.
    Statement(*this, "BEGIN IMMEDIATE").Run();
    try {
        // Another process may have migrated while this one waited for the lock.
        int version = 0;
        {
            Statement v(*this, "PRAGMA user_version");
            version = v.Step() ? static_cast<int>(v.Int(0)) : 0;
        }
        if (version > SCHEMA_VERSION) {
            throw HubStoreError(HubStoreError::Kind::NewerSchema, "the hub store " + file_.string() + " was written by a newer hub");
        }
        // Starts at the version found under the lock: a new file at 0 runs MIGRATIONS[0], and a
        // store another process has just brought to SCHEMA_VERSION runs no step.
        for (int step = version; step < SCHEMA_VERSION; ++step) {
            char* error = nullptr;
            const int rc = sqlite3_exec(db_, MIGRATIONS[step], nullptr, nullptr, &error);
            // The text is not needed, since Fail reads the message from the connection, but the
            // caller has to free it. Freeing null is harmless.
            sqlite3_free(error);
            if (rc != SQLITE_OK) Fail(rc, "cannot upgrade the hub store");
        }
        // PRAGMA takes no bound values; the number is ours.
        if (version < SCHEMA_VERSION) Statement(*this, ("PRAGMA user_version=" + std::to_string(SCHEMA_VERSION)).c_str()).Run();
        Statement(*this, "COMMIT").Run();
        // Set after COMMIT, so version_ does not claim a schema that was rolled back.
        version_ = SCHEMA_VERSION;
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// At least two segments, each beginning with a letter. "com.example.game" passes; "game" has one
// segment, "com..game" and "com.1game" have a segment that does not start with a letter, and
// "com.game." ends while a segment is still expected.
bool HubStore::IsValidPackageName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    int segments = 0;
    bool atSegmentStart = true;
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (atSegmentStart) {
            if (!letter) return false;
            atSegmentStart = false;
            ++segments;
        } else if (c == '.') {
            atSegmentStart = true;
        } else if (!letter && !digit && c != '_') {
            return false;
        }
    }
    return !atSegmentStart && segments >= 2;
}

namespace {
// The name is cut to 80 bytes in the message, so oversized input does not flood it.
void RequirePackage(const std::string& bundle) {
    if (!HubStore::IsValidPackageName(bundle)) {
        throw HubStoreError(HubStoreError::Kind::Invalid, "\"" + bundle.substr(0, 80) + "\" is not an Android package name");
    }
}
// Zero is allowed. NaN must be stopped here, because SQLite stores a bound NaN as NULL.
void RequireTime(double value, const char* what) {
    if (!std::isfinite(value) || value < 0) throw HubStoreError(HubStoreError::Kind::Invalid, std::string(what) + " must be a time in Unix seconds");
}
}  // namespace

// ---- Identity -----------------------------------------------------------------------------

std::optional<HubStore::Identity> HubStore::GetIdentity() {
    // A Read connection answers from identity_ if Refresh has just looked at the data version or a
    // new look finds it unmoved. The look by Refresh is used up by one call, so the next call
    // looks again.
    if (!HasSchema()) return std::nullopt;
    const bool read = access_ == Access::Read;
    // The hub may sign in or out at any moment: the kept answer serves only while no other
    // connection has committed since it was read.
    if (read && identity_ && (std::exchange(justChecked_, false) || Unchanged())) return *identity_;
    justChecked_ = false;
    if (read && !dataVersion_) Unchanged();  // the version this answer is read at
    std::optional<Identity> identity;
    {
        // The data version is taken before this query, not after. A commit that falls between the
        // two then shows as a change on the next look, and the answer is read again; the other
        // order could keep an outdated identity.
        Statement q(*this, IDENTITY_QUERY, Statement::Kept{});
        if (q.Step()) identity = Identity{q.Text(0), q.Text(1)};
    }
    // Other connections query each time, so only Read connections need to be told about foreign
    // commits.
    if (read) identity_ = identity;
    return identity;
}

// Either value may be empty, but not both; the empty one is stored as empty text. The table holds
// a single row with id 1, so signing in again replaces the former identity.
void HubStore::SignIn(const std::string& userId, const std::string& refCode) {
    if (userId.empty() && refCode.empty()) throw HubStoreError(HubStoreError::Kind::Invalid, "a user id or a referral code is needed");
    if (!IsText(userId) || !IsText(refCode)) throw HubStoreError(HubStoreError::Kind::Invalid, "the user id and referral code must be one line of text");
    Transaction t(*this);
    Statement(*this, "INSERT INTO identity(id, user_id, ref_code) VALUES (1, ?1, ?2) "
                     "ON CONFLICT(id) DO UPDATE SET user_id = excluded.user_id, ref_code = excluded.ref_code")
        .Bind(1, userId)
        .Bind(2, refCode)
        .Run();
    t.Commit();
}

// Signing out when nobody is signed in deletes no row and still succeeds.
void HubStore::SignOut() {
    Transaction t(*this);
    Statement(*this, "DELETE FROM identity").Run();
    t.Commit();
}

// ---- Games and play dates -----------------------------------------------------------------

std::vector<HubStore::Game> HubStore::ParseGameList(std::string_view text) {
    using Kind = HubStoreError::Kind;
    // The size is limited before parsing, so an oversized text costs no parse. One bad entry
    // rejects the whole list, and messages count games from 1.
    if (text.size() > MAX_GAMES * MAX_TEXT_BYTES) throw HubStoreError(Kind::Invalid, "the game list is too large");
    // Called with exceptions off: broken JSON comes back as a discarded value, which the next line
    // tests.
    Json list = Json::parse(text, nullptr, false);
    if (list.is_discarded()) throw HubStoreError(Kind::Invalid, "the game list is not JSON");
    if (!list.is_array()) throw HubStoreError(Kind::Invalid, "the game list must be a JSON array of game records");
    if (list.size() > MAX_GAMES) throw HubStoreError(Kind::Invalid, "the game list holds more than " + std::to_string(MAX_GAMES) + " games");
    std::vector<Game> games;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Json& item = list[i];
        const std::string where = "game " + std::to_string(i + 1);
        if (!item.is_object()) throw HubStoreError(Kind::Invalid, where + " is not a JSON object");
        const auto bundle = item.find("bundle");
        if (bundle == item.end() || !bundle->is_string()) throw HubStoreError(Kind::Invalid, where + " has no \"bundle\" text");
        Game game;
        game.bundle = bundle->get<std::string>();
        RequirePackage(game.bundle);
        // The date is taken out of the record because it is stored in play_dates, where
        // SetLastPlayDate can change it without rewriting the record. GamesJson puts it back.
        if (const auto date = item.find("lastPlayDate"); date != item.end()) {
            if (!date->is_number() || !std::isfinite(date->get<double>()) || date->get<double>() < 0) {
                throw HubStoreError(Kind::Invalid, where + ": \"lastPlayDate\" must be a time in Unix seconds");
            }
            game.lastPlayDate = date->get<double>();
            item.erase("lastPlayDate");
        }
        // Measured after the date is removed, so the limit applies to the text that ImportGames
        // will store.
        if (Platform::Json::DumpCompact(item).size() > MAX_TEXT_BYTES) throw HubStoreError(Kind::Invalid, where + " is too large");
        game.record = std::move(item);
        games.push_back(std::move(game));
    }
    return games;
}

// Replaces the list as a whole; other connections see the old list or the new one, never a
// mixture. play_dates is not cleared, so a game imported without a date keeps the one already
// known. If a bundle appears twice, both entries stay and the last date given wins.
void HubStore::ImportGames(const std::vector<Game>& games) {
    if (games.size() > MAX_GAMES) throw HubStoreError(HubStoreError::Kind::Invalid, "too many games");
    // Checked again because the games need not come from ParseGameList.
    for (const Game& g : games) RequirePackage(g.bundle);
    Transaction t(*this);
    Statement(*this, "DELETE FROM games").Run();
    for (std::size_t i = 0; i < games.size(); ++i) {
        Statement(*this, "INSERT INTO games(position, bundle, record) VALUES (?1, ?2, ?3)")
            .Bind(1, static_cast<long long>(i))
            .Bind(2, games[i].bundle)
            .Bind(3, Platform::Json::DumpCompact(games[i].record))
            .Run();
        if (games[i].lastPlayDate) {
            Statement(*this, "INSERT INTO play_dates(bundle, last_play_date) VALUES (?1, ?2) "
                             "ON CONFLICT(bundle) DO UPDATE SET last_play_date = excluded.last_play_date")
                .Bind(1, games[i].bundle)
                .Bind(2, *games[i].lastPlayDate)
                .Run();
        }
    }
    t.Commit();
}

// The left join keeps games without a play date; their lastPlayDate is left empty.
std::vector<HubStore::Game> HubStore::Games() {
    std::vector<Game> games;
    if (!HasSchema()) return games;
    Statement q(*this, "SELECT g.bundle, g.record, p.last_play_date FROM games g LEFT JOIN play_dates p ON p.bundle = g.bundle "
                       "ORDER BY g.position");
    while (q.Step()) {
        Game game;
        game.bundle = q.Text(0);
        game.record = Json::parse(q.Text(1), nullptr, false);
        // A record that no longer parses to an object is replaced by a minimal one, so one damaged
        // row does not hide the game or fail the whole read.
        if (!game.record.is_object()) game.record = Json{{"bundle", game.bundle}};
        game.lastPlayDate = q.OptionalDouble(2);
        games.push_back(std::move(game));
    }
    return games;
}

// The columns win over the record: bundle is overwritten, and the date from play_dates is added
// when there is one. A record {"bundle":"com.a.b"} with date 100 gains a "lastPlayDate" of 100.
std::string HubStore::GamesJson() {
    Json list = Json::array();
    for (Game& g : Games()) {
        g.record["bundle"] = g.bundle;
        if (g.lastPlayDate) g.record["lastPlayDate"] = *g.lastPlayDate;
        list.push_back(std::move(g.record));
    }
    return Platform::Json::DumpCompact(list);
}

// The given date always replaces the stored one, even if it is earlier. The bundle need not be in
// the game list; the date is used once such a game is imported.
void HubStore::SetLastPlayDate(const std::string& bundle, double unixSeconds) {
    RequirePackage(bundle);
    RequireTime(unixSeconds, "the play date");
    Transaction t(*this);
    Statement(*this, "INSERT INTO play_dates(bundle, last_play_date) VALUES (?1, ?2) "
                     "ON CONFLICT(bundle) DO UPDATE SET last_play_date = excluded.last_play_date")
        .Bind(1, bundle)
        .Bind(2, unixSeconds)
        .Run();
    t.Commit();
}

// ---- The game on fire ---------------------------------------------------------------------

std::optional<HubStore::Fire> HubStore::LastFire() {
    // Returns the stored row even when its period is over. CurrentGameOnFire is the one that looks
    // at the time.
    if (!HasSchema()) return std::nullopt;
    Statement q(*this, "SELECT bundle, until, set_by FROM fire WHERE id = 1");
    if (!q.Step()) return std::nullopt;
    return Fire{q.Text(0), q.OptionalDouble(1), q.Text(2)};
}

// The end is exclusive: with `until` 100 the game is on fire at 99 and no longer at 100. Without
// an end it stays on fire until the row is changed or cleared.
std::optional<std::string> HubStore::CurrentGameOnFire(double now) {
    const std::optional<Fire> fire = LastFire();
    if (!fire || (fire->until && *fire->until <= now)) return std::nullopt;
    return fire->bundle;
}

// Overwrites whatever period is stored, even a running one, unlike SetNextGameOnFire. Without
// `until` the column becomes NULL, meaning no end.
void HubStore::SetFire(const std::string& bundle, std::optional<double> until, const std::string& setBy) {
    RequirePackage(bundle);
    if (until) RequireTime(*until, "the end of the on-fire period");
    Transaction t(*this);
    Statement(*this, "INSERT INTO fire(id, bundle, until, set_by) VALUES (1, ?1, ?2, ?3) "
                     "ON CONFLICT(id) DO UPDATE SET bundle = excluded.bundle, until = excluded.until, set_by = excluded.set_by")
        .Bind(1, bundle)
        .Bind(2, until)
        .Bind(3, setBy)
        .Run();
    t.Commit();
}

void HubStore::ClearFire() {
    Transaction t(*this);
    Statement(*this, "DELETE FROM fire").Run();
    t.Commit();
}

// The next game on fire. A game whose interstitial revenue dropped asks the hub to promote
// another of the maker's games until `until`:
//   1. A period that another game already runs stays as it is; its package is returned, so
//      games asking one after the other do not take the spotlight from each other.
//   2. Otherwise the hub picks, from its own game list, the least recently played game other
//      than the caller (never played counts as 0; ties go to list order): the player is most
//      likely to come back to a game they have not opened for a while.
//   3. A hub list with no other game chooses nothing: none is returned and nothing changes.
// The choice is made and written in one write transaction, so two games asking at once get
// one consistent answer.
std::optional<std::string> HubStore::SetNextGameOnFire(const std::string& currentGameBundle, double until, double now) {
    RequirePackage(currentGameBundle);
    RequireTime(until, "the end of the on-fire period");
    // An end equal to `now` is refused too, since CurrentGameOnFire would count it as already
    // over.
    if (until <= now) throw HubStoreError(HubStoreError::Kind::Invalid, "the on-fire period must end in the future");
    Transaction t(*this);
    // Returning here skips Commit, so the transaction rolls back with nothing written. If the
    // caller itself is the game on fire, the code goes on and picks a successor, which replaces
    // the caller's period.
    if (std::optional<std::string> running = CurrentGameOnFire(now); running && *running != currentGameBundle) return running;
    // With caller A, B last played at 500 and C never played, C sorts as 0 and is chosen. If B had
    // no date either, the one earlier in the list would win.
    Statement pick(*this, "SELECT g.bundle FROM games g LEFT JOIN play_dates p ON p.bundle = g.bundle WHERE g.bundle <> ?1 "
                          "ORDER BY COALESCE(p.last_play_date, 0), g.position LIMIT 1");
    pick.Bind(1, currentGameBundle);
    // No other game in the list: this also leaves by rollback, so the stored period stays
    // untouched.
    if (!pick.Step()) return std::nullopt;
    const std::string chosen = pick.Text(0);
    Statement(*this, "INSERT INTO fire(id, bundle, until, set_by) VALUES (1, ?1, ?2, ?3) "
                     "ON CONFLICT(id) DO UPDATE SET bundle = excluded.bundle, until = excluded.until, set_by = excluded.set_by")
        .Bind(1, chosen)
        .Bind(2, until)
        .Bind(3, currentGameBundle)
        .Run();
    t.Commit();
    return chosen;
}

// Stores the date and cycle in any case, then tells whether a full cycle has passed since the
// on-fire period ended. With an end of 1000 and a cycle of 300, a value of 1200 gives false and
// 1300 gives true. A value before the end gives a negative difference and so false.
bool HubStore::SetInterstitialDate(const std::string& bundle, double value, double cycleDuration) {
    RequirePackage(bundle);
    RequireTime(value, "the interstitial date");
    if (!std::isfinite(cycleDuration) || cycleDuration < 0) throw HubStoreError(HubStoreError::Kind::Invalid, "the cycle duration must be a number of seconds");
    Transaction t(*this);
    Statement(*this, "INSERT INTO interstitial_dates(bundle, last_date, cycle_duration) VALUES (?1, ?2, ?3) "
                     "ON CONFLICT(bundle) DO UPDATE SET last_date = excluded.last_date, cycle_duration = excluded.cycle_duration")
        .Bind(1, bundle)
        .Bind(2, value)
        .Bind(3, cycleDuration)
        .Run();
    // Read before the commit, while the write lock is held, so no other program can change the
    // period between storing the date and reading it.
    const std::optional<Fire> fire = LastFire();
    t.Commit();
    // Without any stored period there is nothing to wait for.
    if (!fire) return true;
    if (!fire->until) return false;  // a period without end runs until the hub ends it
    return value - *fire->until >= cycleDuration;
}

// ---- Installed apps -----------------------------------------------------------------------

void HubStore::RegisterApp(const std::string& package, const std::vector<std::string>& argv) {
    // An empty argv is accepted and stored as an empty list. Registering a package again replaces
    // its arguments.
    RequirePackage(package);
    if (!argv.empty() && (argv[0].empty() || argv[0][0] != '/')) {
        throw HubStoreError(HubStoreError::Kind::Invalid, "the program of an app must be given by its absolute path");
    }
    Json list = Json::array();
    for (const std::string& a : argv) {
        // A NUL would end the argument early once it is passed to a program as a C string.
        if (a.find('\0') != std::string::npos || a.size() > MAX_TEXT_BYTES) throw HubStoreError(HubStoreError::Kind::Invalid, "an argument is not usable");
        list.push_back(a);
    }
    Transaction t(*this);
    Statement(*this, "INSERT INTO apps(package, argv) VALUES (?1, ?2) ON CONFLICT(package) DO UPDATE SET argv = excluded.argv")
        .Bind(1, package)
        .Bind(2, Platform::Json::DumpCompact(list))
        .Run();
    t.Commit();
}

bool HubStore::RemoveApp(const std::string& package) {
    RequirePackage(package);
    Transaction t(*this);
    Statement(*this, "DELETE FROM apps WHERE package = ?1").Bind(1, package).Run();
    // sqlite3_changes reports on the latest row-changing statement, so it is read right after the
    // DELETE.
    const bool removed = sqlite3_changes(db_) > 0;
    t.Commit();
    return removed;
}

namespace {
// One entry that is not text empties the whole result, so a damaged row does not yield a command
// with an argument missing.
std::vector<std::string> ArgvFrom(const std::string& text) {
    std::vector<std::string> argv;
    const Json list = Json::parse(text, nullptr, false);
    if (!list.is_array()) return argv;
    for (const Json& a : list) {
        if (!a.is_string()) return {};
        argv.push_back(a.get<std::string>());
    }
    return argv;
}
}  // namespace

std::vector<HubStore::App> HubStore::Apps() {
    std::vector<App> apps;
    if (!HasSchema()) return apps;
    Statement q(*this, "SELECT package, argv FROM apps ORDER BY package");
    while (q.Step()) apps.push_back({q.Text(0), ArgvFrom(q.Text(1))});
    return apps;
}

// An invalid name gives no result here, where RegisterApp and RemoveApp throw. A registered app
// whose argv is empty is still found, so callers must check argv before using argv[0].
std::optional<HubStore::App> HubStore::FindApp(const std::string& package) {
    if (!HasSchema() || !IsValidPackageName(package)) return std::nullopt;
    Statement q(*this, "SELECT package, argv FROM apps WHERE package = ?1");
    q.Bind(1, package);
    if (!q.Step()) return std::nullopt;
    return App{q.Text(0), ArgvFrom(q.Text(1))};
}

// ---- Hub actions --------------------------------------------------------------------------

void HubStore::RecordAction(const Action& action) {
    // Every call adds a row; equal actions are not merged.
    RequirePackage(action.package);
    if (!action.extras.is_object()) throw HubStoreError(HubStoreError::Kind::Invalid, "the extras must be an object");
    Transaction t(*this);
    Statement(*this, "INSERT INTO actions(at, package, extras) VALUES (?1, ?2, ?3)")
        .Bind(1, action.at)
        .Bind(2, action.package)
        .Bind(3, Platform::Json::DumpCompact(action.extras))
        .Run();
    t.Commit();
}

// Sorted by the ever-growing id, so actions come in the order they were recorded, even where their
// `at` times disagree.
std::vector<HubStore::Action> HubStore::Actions() {
    std::vector<Action> actions;
    if (!HasSchema()) return actions;
    Statement q(*this, "SELECT at, package, extras FROM actions ORDER BY id");
    while (q.Step()) {
        Json extras = Json::parse(q.Text(2), nullptr, false);
        // Damaged extras become an empty object, so the action itself is still listed.
        if (!extras.is_object()) extras = Json::object();
        actions.push_back({q.Double(0), q.Text(1), std::move(extras)});
    }
    return actions;
}

}  // namespace Platform::AndroidBridge::Desktop
