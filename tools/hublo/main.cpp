// hublo: the maker's hub app on the desktop, as a command-line program. It owns the hub store
// that the game's plug-in reads: the player's identity, the maker's game list with play dates,
// the game on fire and the registry of installed apps, and it answers launches of the hub.
//
// Sections: output helpers; argument helpers; the commands; main.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/AndroidBridge/Desktop/AppLauncher.h"
#include "Platform/AndroidBridge/Desktop/HubStore.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/Log.h"

namespace {

namespace fs = std::filesystem;
using Platform::AndroidBridge::Desktop::AppLauncher;
using Platform::AndroidBridge::Desktop::HubStore;
using Platform::AndroidBridge::Desktop::HubStoreError;

// SignIn registers this program under this name, and Launch treats the name specially, recording
// an action instead of starting a process.
constexpr const char* kHubPackage = "com.ferrox.hublo";
// 4 MiB, or 4,194,304 bytes; a list of exactly that size is still accepted.
constexpr std::uintmax_t kMaxGameListBytes = 4 * 1024 * 1024;

// The exit statuses listed at the end come from the commands' return values and from the handlers
// in main, so they have to change together.
constexpr const char* kHelp = R"(hublo - the maker's hub app

Usage: hublo [--data-dir DIR] COMMAND [ARGUMENTS]

The hub store is DIR/hub.sqlite3 (default: $XDG_DATA_HOME/coverun/, else ~/.local/share/coverun/),
the same file the game reads with the same --data-dir.

Commands:
  signin --user ID [--ref CODE]   sign the player in (either value may be given alone); also
                                  registers the hub itself as the app com.ferrox.hublo
  signout                         forget the identity
  games import FILE               replace the game list with FILE ("-" for standard input): a JSON
                                  array of game records, each with a "bundle" package name and any
                                  of "title", "description", "icon_url", "google_play", ...; a
                                  numeric "lastPlayDate" (Unix seconds) sets that game's play date
  games list                      the game list with last play dates
  fire show                       the game on fire and the end of its period
  fire set PACKAGE [--until UNIX] put PACKAGE on fire until UNIX seconds (no end without --until)
  fire clear                      end any on-fire period
  apps register PACKAGE -- ARGV...  record that PACKAGE is installed and is started by ARGV (no ARGV:
                                  installed without a launcher entry); ARGV[0] is resolved to an
                                  absolute path now
  apps list                       the installed apps
  apps remove PACKAGE             uninstall PACKAGE from the registry
  launch PACKAGE [--extra KEY=VALUE]...
                                  start PACKAGE with its registered arguments followed by
                                  "--extra KEY=VALUE" for each extra (no shell is involved); for the
                                  hub itself, record the action and print it
  status                          identity, games with last play dates, the game on fire
  --help                          this text

Exit status: 0 done, 1 the store or the action failed, 2 the command line is wrong.
)";

// ---- Output helpers -----------------------------------------------------------------------

double Now() {
    using namespace std::chrono;
    // Wall-clock seconds with a fraction, in the same unit as play dates and fire ends, so they
    // compare directly and stay meaningful between runs.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Rounds down for both forms so they name the same second: 1700000000.7 gives "2023-11-14 22:13:20
// UTC (1700000000)".
std::string UtcText(double unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(std::floor(unixSeconds));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S UTC", &tm);
    std::ostringstream s;
    s << buffer << " (" << static_cast<long long>(std::floor(unixSeconds)) << ")";
    return s.str();
}

// The title is optional in a game record; a missing one or one that is not a string gives "", and
// callers then print no title.
std::string TitleOf(const HubStore::Game& g) {
    const auto it = g.record.find("title");
    return it != g.record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Thrown when the command line is wrong. Main turns it into exit status 2 with a pointer to
// --help, whereas other exceptions may give 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- Argument helpers ---------------------------------------------------------------------

std::optional<double> ParseUnix(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // A leftover character refuses "12x", and the finite test refuses "inf" and "nan", which
    // strtod accepts. Empty text needs its own test because nothing is left over there either.
    // "1e9" is taken as 1000000000.
    if (text.empty() || *end != '\0' || !std::isfinite(v) || v < 0) return std::nullopt;
    return v;
}

// Returns the name unchanged so that callers can check and keep it in one expression.
std::string RequirePackage(const std::string& name) {
    if (!HubStore::IsValidPackageName(name)) throw UsageError("\"" + name + "\" is not an Android package name (like com.example.game)");
    return name;
}

// Directories can carry the execute bit too, hence the regular-file test. A symbolic link is
// judged by its target.
bool IsExecutableFile(const fs::path& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// The program as an absolute path: a name with a slash is taken relative to here, a bare name
// is looked up in PATH now, so a later launch never depends on the caller's PATH.
fs::path ResolveProgram(const std::string& program) {
    // Normalising works on the text alone, without following links: from /home/u, "./bin/../run"
    // becomes "/home/u/run".
    if (program.find('/') != std::string::npos) {
        fs::path p = fs::absolute(program).lexically_normal();
        if (!IsExecutableFile(p)) throw UsageError(p.string() + " is not an executable file");
        return p;
    }
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // Shells traditionally read an empty PATH entry as the current directory; here it is
        // skipped.
        if (dir.empty()) continue;
        fs::path p = fs::path(dir) / program;
        // A PATH entry may itself be relative, so the hit is made absolute before it is stored.
        if (IsExecutableFile(p)) return fs::absolute(p).lexically_normal();
    }
    throw UsageError("no program \"" + program + "\" in PATH");
}

// Linux keeps a link to the running executable here. An empty path means it could not be read, and
// SignIn then skips registering the hub.
fs::path SelfPath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
}

// Why a user id or referral code cannot be taken, or "" when it can. The game sends both in
// every report and analytics event; a collector drops values that are not clean UTF-8 text of
// at most 100 characters, so such a value is refused here, before it is stored.
std::string IdentityProblem(std::string_view value) {
    constexpr std::size_t kMaxCharacters = 100;
    std::size_t characters = 0;
    // The index moves by bytes while characters counts code points, so the limit is on characters:
    // "é" takes two bytes but counts once.
    for (std::size_t i = 0; i < value.size(); ++characters) {
        const auto lead = static_cast<unsigned char>(value[i]);
        std::size_t length = 0;
        std::uint32_t cp = 0;
        // The high bits of the lead byte give the sequence length and its low bits start the code
        // point. A stray continuation byte (0x80 to 0xBF) matches no case and is refused.
        if (lead < 0x80) length = 1, cp = lead;
        else if ((lead & 0xE0) == 0xC0) length = 2, cp = lead & 0x1F;
        else if ((lead & 0xF0) == 0xE0) length = 3, cp = lead & 0x0F;
        else if ((lead & 0xF8) == 0xF0) length = 4, cp = lead & 0x07;
        else return "is not valid UTF-8";
        // A sequence cut off by the end of the text is refused before its missing bytes would be
        // read.
        if (i + length > value.size()) return "is not valid UTF-8";
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(value[i + k]);
            if ((next & 0xC0) != 0x80) return "is not valid UTF-8";
            // Each further byte adds six bits: 0xC3 0xA9 starts with 3, and 3 * 64 + 0x29 gives
            // 0xE9.
            cp = (cp << 6) | (next & 0x3F);
        }
        // The smallest code point that needs each length, indexed by length. The bytes 0xC0 0xAF
        // decode to 0x2F, which is below 0x80 and fits one byte, so this overlong form is refused,
        // as are surrogates and values past 0x10FFFF.
        constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return "is not valid UTF-8";
        // Covers the ASCII controls including tab and newline, DEL, and the range 0x80 to 0x9F.
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return "holds a control character";
        i += length;
    }
    // Tested after the loop, so malformed text is reported as such even when it is also too long.
    // Exactly 100 characters pass.
    if (characters > kMaxCharacters) return "is longer than " + std::to_string(kMaxCharacters) + " characters";
    return {};
}

// Used by the commands that change the store. They check their arguments first, so a wrong command
// line is refused before a store is opened or created.
HubStore OpenForWrite() { return HubStore(HubStore::DefaultPath(), HubStore::Access::Create, HubStore::TOOL_BUSY_TIMEOUT); }

// Reading commands do not create a store that is not there.
std::optional<HubStore> OpenForRead() {
    try {
        return std::optional<HubStore>(std::in_place, HubStore::DefaultPath(), HubStore::Access::Read, HubStore::TOOL_BUSY_TIMEOUT);
    } catch (const HubStoreError& e) {
        // Only a missing store becomes an empty result, which callers show as empty lists or an
        // absent app. Other store errors go on to main.
        if (e.GetKind() == HubStoreError::Kind::Missing) return std::nullopt;
        throw;
    }
}

// ---- The commands -------------------------------------------------------------------------

int SignIn(const std::vector<std::string>& args) {
    std::string user, ref;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An option without a value after it falls through to the usage error. If an option is
        // repeated, the last value wins.
        if ((args[i] == "--user" || args[i] == "--ref") && i + 1 < args.size()) {
            (args[i] == "--user" ? user : ref) = args[i + 1];
            ++i;
        } else {
            throw UsageError("signin takes --user ID and/or --ref CODE");
        }
    }
    if (user.empty() && ref.empty()) throw UsageError("signin needs --user ID or --ref CODE");
    // A value that was not given is empty and passes the check. Both are checked before the store
    // is opened, so a refused value changes nothing.
    for (const auto& [what, value] : {std::pair{"the user id", &user}, std::pair{"the referral code", &ref}}) {
        if (const std::string problem = IdentityProblem(*value); !problem.empty()) throw UsageError(std::string(what) + " " + problem);
    }
    HubStore store = OpenForWrite();
    store.SignIn(user, ref);
    // Signing in to the hub means the hub is installed: the game can open it.
    if (!store.FindApp(kHubPackage)) {
        // Reached only when the hub has no entry yet; an existing registration is left as it is.
        const fs::path self = SelfPath();
        // The stored command leads back to Launch in this program. The data directory is part of
        // it so that a later start uses the same store whatever its environment, and it comes
        // first because Run accepts --data-dir only there.
        if (!self.empty()) store.RegisterApp(kHubPackage, {self.string(), "--data-dir", Platform::Application::Paths::DataDir().string(), "launch", kHubPackage});
    }
    std::cout << "Signed in" << (user.empty() ? "" : " as " + user) << (ref.empty() ? "" : " with referral code " + ref) << "\n";
    return 0;
}

int SignOut() {
    OpenForWrite().SignOut();
    std::cout << "Signed out\n";
    return 0;
}

int Games(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[0] == "import") {
        std::string text;
        // Standard input has no size to ask for beforehand, so it is read whole and measured
        // afterwards.
        if (args[1] == "-") {
            std::ostringstream s;
            s << std::cin.rdbuf();
            text = s.str();
        } else {
            std::error_code ec;
            // Measuring first keeps an oversized file from being loaded into memory.
            const auto size = fs::file_size(args[1], ec);
            if (ec) {
                std::cerr << "hublo: cannot read " << args[1] << ": " << ec.message() << "\n";
                return 1;
            }
            if (size > kMaxGameListBytes) {
                std::cerr << "hublo: " << args[1] << " is too large to be a game list\n";
                return 1;
            }
            std::ifstream in(args[1], std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            text = s.str();
        }
        // This is the only limit for standard input, and it also catches a file that grew after it
        // was measured.
        if (text.size() > kMaxGameListBytes) {
            std::cerr << "hublo: the game list is too large\n";
            return 1;
        }
        // Parsing comes before opening the store, so a list that fails to parse leaves the
        // existing games untouched.
        const std::vector<HubStore::Game> games = HubStore::ParseGameList(text);
        OpenForWrite().ImportGames(games);
        std::cout << "Imported " << games.size() << (games.size() == 1 ? " game\n" : " games\n");
        return 0;
    }
    if (args.size() == 1 && args[0] == "list") {
        auto store = OpenForRead();
        const auto games = store ? store->Games() : std::vector<HubStore::Game>{};
        if (games.empty()) std::cout << "No games\n";
        for (const auto& g : games) {
            std::cout << g.bundle;
            if (const std::string title = TitleOf(g); !title.empty()) std::cout << "  \"" << title << "\"";
            std::cout << "  " << (g.lastPlayDate ? "last played " + UtcText(*g.lastPlayDate) : std::string("never played")) << "\n";
        }
        return 0;
    }
    throw UsageError("games import FILE | games list");
}

void PrintFire(std::optional<HubStore>& store) {
    // The last period may already be over, while the current game is judged against the clock.
    // Both are needed to tell "none" from "none, but one ended".
    const auto fire = store ? store->LastFire() : std::nullopt;
    const auto current = store ? store->CurrentGameOnFire(Now()) : std::nullopt;
    if (!current) {
        std::cout << "Game on fire: none";
        if (fire && fire->until) std::cout << " (the last period, of " << fire->bundle << ", ended " << UtcText(*fire->until) << ")";
        std::cout << "\n";
        return;
    }
    // Reading the end and the setter relies on LastFire having a value whenever CurrentGameOnFire
    // has one.
    std::cout << "Game on fire: " << *current << (fire->until ? " until " + UtcText(*fire->until) : std::string(" with no end"));
    if (!fire->setBy.empty()) std::cout << ", set by " << fire->setBy;
    std::cout << "\n";
}

int Fire(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "show") {
        auto store = OpenForRead();
        PrintFire(store);
        return 0;
    }
    if (args.size() == 1 && args[0] == "clear") {
        OpenForWrite().ClearFire();
        std::cout << "No game is on fire\n";
        return 0;
    }
    // Two arguments set a period without end and four set one with an end; three fall through to
    // the usage error.
    if ((args.size() == 2 || args.size() == 4) && args[0] == "set") {
        const std::string package = RequirePackage(args[1]);
        std::optional<double> until;
        if (args.size() == 4) {
            // The parsed time is assigned inside the condition, and only if the option name
            // matched. A failed parse leaves it empty and throws.
            if (args[2] != "--until" || !(until = ParseUnix(args[3]))) throw UsageError("fire set PACKAGE [--until UNIX-SECONDS]");
            // An end equal to the present moment is refused as well.
            if (*until <= Now()) throw UsageError("the end time " + UtcText(*until) + " is in the past; a period must end later than now");
        }
        OpenForWrite().SetFire(package, until, "hublo");
        std::cout << package << " is on fire" << (until ? " until " + UtcText(*until) : std::string(" with no end")) << "\n";
        return 0;
    }
    throw UsageError("fire show | fire set PACKAGE [--until UNIX] | fire clear");
}

int Apps(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "register") {
        // The "--" may be left out only when nothing follows the package; either way the app then
        // has no launcher entry.
        if (args.size() < 2 || (args.size() > 2 && args[2] != "--")) throw UsageError("apps register PACKAGE -- ARGV...");
        const std::string package = RequirePackage(args[1]);
        // The minimum keeps the start within the list: "register P" has two arguments, so the copy
        // starts at 2 and is empty, while "register P -- game -x" starts at 3 and yields "game
        // -x".
        std::vector<std::string> argv(args.begin() + std::min<std::ptrdiff_t>(3, static_cast<std::ptrdiff_t>(args.size())), args.end());
        // Only the program is resolved. The other arguments are stored as typed, so a relative
        // path among them stays relative.
        if (!argv.empty()) argv[0] = ResolveProgram(argv[0]).string();
        OpenForWrite().RegisterApp(package, argv);
        std::cout << "Registered " << package << (argv.empty() ? " (no launcher entry)" : "") << "\n";
        return 0;
    }
    if (args.size() == 1 && args[0] == "list") {
        auto store = OpenForRead();
        const auto apps = store ? store->Apps() : std::vector<HubStore::App>{};
        if (apps.empty()) std::cout << "No apps\n";
        for (const auto& a : apps) {
            std::cout << a.package << ":";
            if (a.argv.empty()) std::cout << " (no launcher entry)";
            for (const auto& s : a.argv) std::cout << " " << s;
            std::cout << "\n";
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == "remove") {
        const std::string package = RequirePackage(args[1]);
        // A false result means there was no such entry, which is reported as a failed action and
        // not as a usage error.
        if (!OpenForWrite().RemoveApp(package)) {
            std::cerr << "hublo: " << package << " is not installed\n";
            return 1;
        }
        std::cout << "Removed " << package << "\n";
        return 0;
    }
    throw UsageError("apps register PACKAGE -- ARGV... | apps list | apps remove PACKAGE");
}

int Launch(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("launch PACKAGE [--extra KEY=VALUE]...");
    const std::string package = RequirePackage(args[0]);
    AppLauncher::Extras extras;
    // Arguments are taken in pairs of option and value. All of them are checked before anything is
    // recorded or started.
    for (std::size_t i = 1; i < args.size(); i += 2) {
        if (args[i] != "--extra" || i + 1 >= args.size()) throw UsageError("launch PACKAGE [--extra KEY=VALUE]...");
        const std::string& pair = args[i + 1];
        // Splits at the first equals sign, so "note=a=b" has the key "note" and the value "a=b".
        const auto eq = pair.find('=');
        if (eq == std::string::npos || !AppLauncher::IsValidExtraKey(pair.substr(0, eq)) || !AppLauncher::IsValidExtraValue(pair.substr(eq + 1))) {
            throw UsageError("an extra is KEY=VALUE with a key of letters, digits, \".\", \"_\" or \"-\"");
        }
        extras.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    }
    // Handled before the registry lookup, so the hub answers even when it is not registered. It
    // also stops the hub's own registered command, which runs this branch, from starting itself
    // again.
    if (package == kHubPackage) {
        HubStore::Action action{Now(), package, nlohmann::ordered_json::object()};
        // A repeated key keeps its last value in the recorded action.
        for (const auto& [k, v] : extras) action.extras[k] = v;
        OpenForWrite().RecordAction(action);
        if (extras.empty()) std::cout << "Hub opened\n";
        for (const auto& [k, v] : extras) std::cout << "Hub opened with " << k << " = " << v << "\n";
        return 0;
    }
    auto store = OpenForRead();
    const auto app = store ? store->FindApp(package) : std::nullopt;
    if (!app) {
        std::cerr << "hublo: " << package << " is not installed\n";
        return 1;
    }
    // Installed without a command is a valid state, made by registering with no ARGV, but there is
    // nothing to start.
    if (app->argv.empty()) {
        std::cerr << "hublo: " << package << " has no launcher entry\n";
        return 1;
    }
    const AppLauncher::Result started = AppLauncher::Launch(app->argv, extras, false);
    if (!started.ok) {
        std::cerr << "hublo: " << started.error << "\n";
        return 1;
    }
    std::cout << "Started " << package << " (pid " << started.pid << ")\n";
    return 0;
}

int Status() {
    // A missing store is not an error here: the report then says not signed in, no game on fire
    // and zero games and apps, with status 0.
    auto store = OpenForRead();
    const auto identity = store ? store->GetIdentity() : std::nullopt;
    if (identity) {
        // Either half can be empty because signin accepts one value alone.
        std::cout << "Signed in: user " << (identity->userId.empty() ? "(none)" : identity->userId) << ", referral code "
                  << (identity->refCode.empty() ? "(none)" : identity->refCode) << "\n";
    } else {
        std::cout << "Not signed in\n";
    }
    PrintFire(store);
    const auto games = store ? store->Games() : std::vector<HubStore::Game>{};
    std::cout << "Games: " << games.size() << "\n";
    for (const auto& g : games) {
        std::cout << "  " << g.bundle;
        if (const std::string title = TitleOf(g); !title.empty()) std::cout << "  \"" << title << "\"";
        std::cout << "  " << (g.lastPlayDate ? "last played " + UtcText(*g.lastPlayDate) : std::string("never played")) << "\n";
    }
    const auto apps = store ? store->Apps() : std::vector<HubStore::App>{};
    std::cout << "Installed apps: " << apps.size() << "\n";
    for (const auto& a : apps) std::cout << "  " << a.package << (a.argv.empty() ? " (no launcher entry)" : "") << "\n";
    return 0;
}

int Run(std::vector<std::string> args) {
    if (args.size() >= 2 && args[0] == "--data-dir") {
        // Must happen before a command opens the store, whose default path follows this directory.
        // It is made absolute because SignIn writes it into the hub's registered command, which
        // may run from another directory.
        Platform::Application::Paths::SetDataDir(fs::absolute(args[1]));
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) throw UsageError("a command is needed");
    const std::string command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kHelp;
        return 0;
    }
    if (command == "signin") return SignIn(rest);
    // Extra arguments after signout, as after status, fail this test and end in the
    // unknown-command error.
    if (command == "signout" && rest.empty()) return SignOut();
    if (command == "games") return Games(rest);
    if (command == "fire") return Fire(rest);
    if (command == "apps") return Apps(rest);
    if (command == "launch") return Launch(rest);
    if (command == "status" && rest.empty()) return Status();
    throw UsageError("unknown command \"" + command + "\"");
}

}  // namespace

// Turns the outcome of Run into the exit status. The UsageError handler has to stand before the
// one for std::exception, its base class, or wrong command lines would exit with 1 and without the
// hint.
int main(int argc, char** argv) {
    Platform::Engine::Log::SetStderrLevel(Platform::Engine::LogLevel::Warning);
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::cerr << "hublo: " << e.what() << "\nTry hublo --help.\n";
        return 2;
    } catch (const HubStoreError& e) {
        std::cerr << "hublo: " << e.what() << "\n";
        // Invalid counts as wrong input and exits with 2 like a usage error; other store failures
        // exit with 1.
        return e.GetKind() == HubStoreError::Kind::Invalid ? 2 : 1;
    } catch (const std::exception& e) {
        // Takes whatever else derives from std::exception, such as a filesystem error from making
        // a path absolute.
        std::cerr << "hublo: " << e.what() << "\n";
        return 1;
    }
}
