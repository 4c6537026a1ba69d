// The hub store: the hub app's own data on the desktop, a SQLite database shared by `hublo`
// (which signs in, imports the game list, sets the game on fire, registers apps) and the game
// (which reads it through the plug-in at every call and writes play and interstitial dates).
//
// Rules that keep two processes from losing each other's writes: WAL journal, a busy timeout,
// every write in one BEGIN IMMEDIATE transaction (so no reader ever has to upgrade to a
// writer and deadlock), prepared statements with bound values only. The schema is versioned
// with PRAGMA user_version and migrated step by step inside a write transaction; a store of a
// newer version is refused, never rewritten. A damaged file is reported and left as it is.
//
// Sections: opening; identity; games and play dates; the game on fire; interstitial dates;
// installed apps; hub actions.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/AndroidBridge/Desktop/HubStoreError.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Platform::AndroidBridge::Desktop {

class HubStore {
public:
    static constexpr int SCHEMA_VERSION = 1;
    // The game waits this long for `hublo` to finish a write; `hublo` waits longer.
    static constexpr std::chrono::milliseconds GAME_BUSY_TIMEOUT{250};
    static constexpr std::chrono::milliseconds TOOL_BUSY_TIMEOUT{5000};
    static constexpr std::size_t MAX_GAMES = 1000;
    static constexpr std::size_t MAX_TEXT_BYTES = 4096;  // any one id, code or game record

    enum class Access {
        Read,           // never creates or migrates; an empty database reads as an empty hub
        WriteExisting,  // never creates; migrates an older schema (the game's writes)
        Create,         // creates the file and migrates (hublo)
    };

    // `Paths::DataDir()/hub.sqlite3`, shared with `hublo --data-dir`.
    static std::filesystem::path DefaultPath();

    // Throws HubStoreError.
    HubStore(const std::filesystem::path& file, Access access, std::chrono::milliseconds busyTimeout);
    ~HubStore();
    HubStore(const HubStore&) = delete;
    HubStore& operator=(const HubStore&) = delete;

    int SchemaVersion() const { return version_; }
    // Reads the schema version again (another program may have upgraded the store since this
    // connection opened); throws HubStoreError(NewerSchema) for a store this build must not read.
    // A read connection first asks SQLite whether any other connection committed since its last
    // look (PRAGMA data_version) and skips the re-read when none did.
    void Refresh();

    // Android package names: dot-separated segments of letters, digits and "_", each starting
    // with a letter, at least two segments, at most 255 characters. Nothing else can reach a
    // query, a path or an argument vector.
    static bool IsValidPackageName(std::string_view name);

    // ---- Identity ------------------------------------------------------------------------
    struct Identity {
        std::string userId;   // empty when only a referral code is known
        std::string refCode;  // empty when none
    };
    // On a read connection the last answer is kept with the data version it was read at and
    // given again only while PRAGMA data_version says no other connection has committed since:
    // every call still looks at the store as it is now.
    std::optional<Identity> GetIdentity();
    void SignIn(const std::string& userId, const std::string& refCode);
    void SignOut();

    // ---- Games and play dates --------------------------------------------------------------
    // NOLINTNEXTLINE(bugprone-exception-escape): the json member's noexcept move is flagged through its internals
    struct Game {
        std::string bundle;
        nlohmann::ordered_json record;       // the imported object, without "lastPlayDate"
        std::optional<double> lastPlayDate;  // Unix seconds
    };
    // Parses a game list text (a JSON array of objects with a valid "bundle"); throws
    // HubStoreError(Invalid) saying what is wrong. A numeric "lastPlayDate" becomes the play date.
    static std::vector<Game> ParseGameList(std::string_view text);
    // Replaces the list (play dates of the listed games are kept unless the list gives one).
    void ImportGames(const std::vector<Game>& games);
    // In list order, with their play dates.
    std::vector<Game> Games();
    // The text "getAllGames" returns: a compact JSON array of the records with "lastPlayDate".
    std::string GamesJson();
    void SetLastPlayDate(const std::string& bundle, double unixSeconds);

    // ---- The game on fire ------------------------------------------------------------------
    struct Fire {
        std::string bundle;
        std::optional<double> until;  // none: until the hub changes it
        std::string setBy;            // the package that asked, or "hublo"
    };
    // The last game put on fire, whether or not its period is over.
    std::optional<Fire> LastFire();
    // The game on fire at `now`.
    std::optional<std::string> CurrentGameOnFire(double now);
    void SetFire(const std::string& bundle, std::optional<double> until, const std::string& setBy);
    void ClearFire();
    // The hub's rule for the next game on fire (see HubStore.cpp): the chosen package, or none.
    std::optional<std::string> SetNextGameOnFire(const std::string& currentGameBundle, double until, double now);
    // Records an interstitial of `bundle` at `value`; true when that game may now start an
    // on-fire period (no period runs at `value`, and the last one ended `cycleDuration` ago).
    bool SetInterstitialDate(const std::string& bundle, double value, double cycleDuration);

    // ---- Installed apps --------------------------------------------------------------------
    struct App {
        std::string package;
        std::vector<std::string> argv;  // empty: installed without a launcher entry
    };
    // argv[0], when given, must be an absolute path (the caller resolves it).
    void RegisterApp(const std::string& package, const std::vector<std::string>& argv);
    bool RemoveApp(const std::string& package);
    std::vector<App> Apps();
    std::optional<App> FindApp(const std::string& package);

    // ---- Hub actions (launches of the hub itself, with their extras) ------------------------
    struct Action {
        double at = 0;
        std::string package;
        nlohmann::ordered_json extras;  // object of text values
    };
    void RecordAction(const Action& action);
    std::vector<Action> Actions();

private:
    class Statement;
    class Transaction;

    void Configure(Access access, std::chrono::milliseconds busyTimeout);
    void Migrate();
    [[noreturn]] void Fail(int code, const std::string& what) const;
    bool HasSchema() const { return version_ > 0; }
    // Read connections only: true while no other connection has committed since the last call.
    bool Unchanged();

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    Access access_ = Access::Read;
    int version_ = 0;
    // Prepared once and reset after each use: the frequent reads (by the text's address).
    std::vector<std::pair<const char*, sqlite3_stmt*>> cached_;
    std::optional<long long> dataVersion_;
    std::optional<std::optional<Identity>> identity_;  // read connections: the last answer
    // Refresh has just found nothing committed elsewhere; cleared by any other query.
    mutable bool justChecked_ = false;
};

}  // namespace Platform::AndroidBridge::Desktop
