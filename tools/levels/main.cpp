// coverun-levels: checks every level of a levels file against the content rules and plays it,
// draws a level or the file's difficulty curve, and generates candidate levels.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "App/LevelCurve.h"
#include "App/LevelGenerator.h"
#include "App/SimulationScene.h"
#include "Game/Scripts/LevelsSystem/LevelsFile.h"
#include "Platform/Engine/Log.h"
#include "Platform/Prefs/AtomicFile.h"
#include "tools/levels/LevelChecker.h"

namespace {

// Each run carries out one command: main sorts the arguments into an Args, picks the command by
// the first positional one and returns that command's result as the exit status. The check, render
// and curve commands find their file through LevelsPath, load it through LoadOrSay and hand its
// levels to the checker or the curve drawing, while generate builds levels from option values and
// writes a new file. Errors in the arguments go through Usage and exit with 2. Diagnostics and
// progress go to the error stream, so standard output holds just results, or the help text.
constexpr const char* USAGE =
    "usage: coverun-levels check [FILE] [--levels FILE] [--level N] [--json] [--verbose]\n"
    "       coverun-levels render LEVEL --out FILE.png [--levels FILE]\n"
    "       coverun-levels curve [FILE] --out FILE.png [--levels FILE]\n"
    "       coverun-levels generate --out FILE [--seed S] [--count N] [--swimmers N] [--rocks N]\n"
    "                               [--coins N] [--linear N] [--circles N] [--difficulty D]\n"
    "                               [--tolerance T] [--tries N]\n"
    "\n"
    "check     loads the levels file as the game does, refuses levels that break its invariants\n"
    "          (items outside the visible sea, a start point inside a rock or an obstacle's\n"
    "          route), applies the content rules (no moving boat's route through a rock, a\n"
    "          swimmer or a coin; nothing to reach or avoid under the menu, the heads-up\n"
    "          display, the game page's buttons or the banner, at 540x960 and at the widest\n"
    "          and narrowest letterboxes), plays planned routes through the game headless and\n"
    "          prints per level whether it wins with three stars and its difficulty figure\n"
    "          (0-10: the tightest swimmer's spare time, the plans needed, whether the plain\n"
    "          nearest-first route wins, the moving boats to time). Exits 0 when every level\n"
    "          wins with three stars and breaks no rule, 1 otherwise, 2 for bad usage or a file\n"
    "          that cannot be read.\n"
    "          --level N   only the level of index N (0 is the first, as coverun --level)\n"
    "          --json      one line of JSON per level checked, for the level editor\n"
    "          --verbose   one line per plan played, on the error stream\n"
    "render    draws level LEVEL (0 is the first) as the player first sees it into a PNG.\n"
    "curve     plays every level and draws the difficulty figure per level with its moving\n"
    "          average into a PNG.\n"
    "generate  draws candidate levels from a seed and parameters (defaults: 1 level of 2\n"
    "          swimmers, 3 coins, no rocks or moving boats, any difficulty, 300 tries), keeps\n"
    "          those that pass every rule and win with three stars within --tolerance (0.75)\n"
    "          of --difficulty, and writes them as a levels file. Writes nothing when the\n"
    "          parameters cannot work or no layout reached the difficulty.\n"
    "--levels FILE   the levels file (default: the shipped data/levels.json)\n";

struct Args {
    // The command itself is positional[0]; main refuses an empty list before it calls a command,
    // so the commands index it without a test.
    std::vector<std::string> positional;
    // Keyed by the option with its dashes, as in "--out". An option given twice keeps the later
    // value.
    std::map<std::string, std::string> values;
    bool json = false;
    bool verbose = false;
};

// Options that take the next argument as their value. A command can look up an option in
// Args::values only if it is listed here, since main refuses other words starting with "--", apart
// from the flags it tests by name.
constexpr const char* VALUE_OPTIONS[] = {"--levels", "--out",      "--level",     "--seed",  "--count",
                                         "--swimmers", "--rocks", "--coins", "--linear", "--circles",
                                         "--difficulty", "--tolerance", "--tries"};

// The whole text has to be a number: "12x" stops at the x and "abc" at its first letter, so both
// give nullopt. A minus sign is accepted, so callers test the range themselves.
std::optional<long> WholeNumber(const std::string& text) {
    char* end = nullptr;
    // strtol sets errno on overflow but doesn't clear it on success, so a value left by an earlier
    // call would refuse a good number.
    errno = 0;
    const long n = std::strtol(text.c_str(), &end, 10);
    // Empty text needs its own test, because there strtol stops at the terminator just as it does
    // after a complete number.
    if (text.empty() || *end != '\0' || errno != 0) return std::nullopt;
    return n;
}

std::optional<double> Number(const std::string& text) {
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan", and returns infinity for something like "1e999"; the
    // finite test turns all three away, so errno isn't needed.
    if (text.empty() || *end != '\0' || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Returns the status for bad usage, so a caller can report and leave in one statement.
int Usage(const std::string& why) {
    std::fprintf(stderr, "coverun-levels: %s\n%s", why.c_str(), USAGE);
    return 2;
}

// The file named after the command, or by --levels, or the shipped one; never both.
std::optional<std::filesystem::path> LevelsPath(const Args& args, std::size_t positionalFiles, std::string& error) {
    // positionalFiles is how many file names may follow the command: 1 for check and curve, 0 for
    // render, which takes its LEVEL out first.
    const auto given = args.values.find("--levels");
    // With one file allowed, "check a b" has three positionals against a limit of two and is
    // refused.
    if (args.positional.size() > 1 + positionalFiles) {
        error = "too many arguments after " + args.positional[0];
        return std::nullopt;
    }
    // The test for 1 matters: with no file allowed, the command alone also satisfies the first
    // half, and positional[1] would not exist.
    if (args.positional.size() == 1 + positionalFiles && positionalFiles == 1) {
        if (given != args.values.end()) {
            error = "give the levels file once: either after " + args.positional[0] + " or with --levels";
            return std::nullopt;
        }
        return std::filesystem::path(args.positional[1]);
    }
    return given != args.values.end() ? std::filesystem::path(given->second) : Kestrel::CoveRun::LevelsFile::DefaultPath();
}

// Prints its own message on failure, so callers only have to return 2.
std::optional<Kestrel::CoveRun::LevelsDatabase> LoadOrSay(const std::filesystem::path& file) {
    std::error_code ec;
    // The overload taking an error code doesn't throw; a query that fails counts as a missing
    // file.
    if (!std::filesystem::exists(file, ec)) {
        std::fprintf(stderr, "coverun-levels: %s: no such file\n", file.string().c_str());
        return std::nullopt;
    }
    auto loaded = Kestrel::CoveRun::LevelsFile::Load(file);
    if (!loaded.Ok()) {
        std::fprintf(stderr, "coverun-levels: %s\n", loaded.error.c_str());
        return std::nullopt;
    }
    return std::move(*loaded.database);
}

int Check(const Args& args) {
    std::string error;
    const auto file = LevelsPath(args, 1, error);
    if (!file) return Usage(error);
    // Stays empty when every level is to be checked.
    std::optional<long> only;
    if (auto it = args.values.find("--level"); it != args.values.end()) {
        only = WholeNumber(it->second);
        // Tested before the file is loaded, since this needs no level count; the upper bound has
        // to wait until the list is known.
        if (!only || *only < 0) return Usage("--level needs a level index (0 or more), got \"" + it->second + "\"");
    }
    const auto database = LoadOrSay(*file);
    if (!database) return 2;
    const auto& levels = database->LevelsList();
    // Must come before the range message below, which prints size() - 1 and would wrap around on
    // an empty list. It also keeps a file without levels from passing, as allPass starts out true.
    if (levels.empty()) {
        std::fprintf(stderr, "coverun-levels: %s: no levels\n", file->string().c_str());
        return 1;
    }
    if (only && *only >= static_cast<long>(levels.size())) {
        std::fprintf(stderr, "coverun-levels: %s has %zu levels (index 0 to %zu); there is no index %ld\n", file->string().c_str(),
                     levels.size(), levels.size() - 1, *only);
        return 2;
    }
    const auto began = std::chrono::steady_clock::now();
    if (args.verbose) {
        // The covered areas are the same for the whole run, so they are listed once, ahead of the
        // plans.
        for (const auto& layout : App::LevelRules::Layouts()) {
            for (const auto& a : layout.areas) {
                std::fprintf(stderr, "covered at %s by %s: x %.2f to %.2f, z %.2f to %.2f\n", layout.viewport.c_str(), a.element.c_str(),
                             static_cast<double>(a.minX), static_cast<double>(a.maxX), static_cast<double>(a.minZ), static_cast<double>(a.maxZ));
            }
        }
    }
    bool allPass = true;
    int findings = 0, threeStars = 0;
    if (!args.json) {
        std::printf("%-6s %-6s %-9s %-6s %-6s %-10s %-6s %-8s %-6s %s\n", "level", "index", "winnable", "stars", "plans", "difficulty",
                    "spare", "nearest", "timed", "findings");
    }
    // A half-open range: --level 4 gives first 4 and last 5, so the loop runs once and last -
    // first in the summary is 1.
    const std::size_t first = only ? static_cast<std::size_t>(*only) : 0, last = only ? first + 1 : levels.size();
    for (std::size_t i = first; i < last; ++i) {
        CoveRunLevels::LevelChecker::PlanListener listener;
        if (args.verbose) {
            listener = [i](int plan, const CoveRunLevels::PlayOutcome& o, float length) {
                // The order of the tests matters: a lost swimmer is named first, and won is
                // consulted only for a play that finished.
                std::fprintf(stderr, "level %zu plan %d: %s, %d stars, %d coins, route %.1f\n", i + 1, plan,
                             o.cutShort ? "lost a swimmer" : !o.finished ? "no result" : o.won ? "won" : "lost", o.stars, o.coins, length);
            };
        }
        const auto report = CoveRunLevels::LevelChecker::Check(levels[i], static_cast<int>(i), listener);
        // One failing level settles the exit status, but the loop goes on so that the later levels
        // are reported too.
        allPass = allPass && report.Passes();
        // Counts rule findings alone; the table's last column adds the level's problems as well.
        findings += static_cast<int>(report.findings.size());
        threeStars += report.bestStars >= 3 ? 1 : 0;
        if (args.json) {
            std::printf("%s\n", CoveRunLevels::LevelChecker::ToJson(report).c_str());
        } else {
            for (const auto& problem : report.problems) std::fprintf(stderr, "coverun-levels: %s: %s\n", file->string().c_str(), problem.c_str());
            for (const auto& f : report.findings) {
                std::fprintf(stderr, "coverun-levels: %s: [%s] %s\n", file->string().c_str(), f.rule.c_str(), f.message.c_str());
            }
            const auto& d = report.difficulty;
            std::printf("%-6zu %-6zu %-9s %-6d %-6d %-10.2f %-6.2f %-8s %-6d %zu\n", i + 1, i, report.winnable ? "yes" : "no",
                        report.bestStars, report.plansTried, static_cast<double>(d.figure), static_cast<double>(d.tightestSpare),
                        d.nearestWins ? "wins" : "fails", d.obstaclesTimed, report.findings.size() + report.problems.size());
        }
        // Output to a pipe is normally held back in a buffer; flushing hands a reading program
        // each level's line as soon as it is done.
        std::fflush(stdout);
    }
    if (!args.json) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::printf("%zu levels checked in %.2f s: %d win with three stars, %d content-rule findings\n", last - first, seconds, threeStars,
                    findings);
    }
    return allPass ? 0 : 1;
}

int Render(const Args& args) {
    std::string error;
    if (args.positional.size() < 2) return Usage("render needs a LEVEL (0 is the first)");
    // LevelsPath expects only the command and files, so it gets a copy without LEVEL: "render 3"
    // becomes "render", while "render 3 x" still has one argument too many. The original args
    // keeps LEVEL for parsing below.
    Args rest = args;
    rest.positional.erase(rest.positional.begin() + 1);
    const auto file = LevelsPath(rest, 0, error);
    if (!file) return Usage(error);
    const auto out = args.values.find("--out");
    if (out == args.values.end()) return Usage("render needs --out FILE.png");
    const auto database = LoadOrSay(*file);
    if (!database) return 2;
    const auto& levels = database->LevelsList();
    const auto number = WholeNumber(args.positional[1]);
    // The test for a parsed number comes first, as the others dereference it.
    if (!number || *number < 0 || *number >= static_cast<long>(levels.size())) {
        std::fprintf(stderr, "coverun-levels: LEVEL must be an index from 0 to %zu, not \"%s\"\n", levels.size() - 1,
                     args.positional[1].c_str());
        return 2;
    }
    if (!CoveRunLevels::LevelChecker::Render(levels[static_cast<std::size_t>(*number)], out->second)) {
        std::fprintf(stderr, "coverun-levels: could not draw level index %ld into %s\n", *number, out->second.c_str());
        return 1;
    }
    std::printf("level index %ld (level %ld) drawn into %s\n", *number, *number + 1, out->second.c_str());
    return 0;
}

int Curve(const Args& args) {
    std::string error;
    const auto file = LevelsPath(args, 1, error);
    if (!file) return Usage(error);
    const auto out = args.values.find("--out");
    if (out == args.values.end()) return Usage("curve needs --out FILE.png");
    const auto database = LoadOrSay(*file);
    if (!database) return 2;
    const auto& levels = database->LevelsList();
    if (levels.empty()) {
        std::fprintf(stderr, "coverun-levels: %s has no levels: there is no curve to draw\n", file->string().c_str());
        return 1;
    }
    std::vector<float> figures;
    // Progress rewrites one line with a carriage return, which suits a terminal but would clutter
    // a redirected log.
    const bool progress = ::isatty(STDERR_FILENO) != 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const auto report = CoveRunLevels::LevelChecker::Check(levels[i], static_cast<int>(i));
        // A level that breaks rules still adds its figure, so position in the list equals level
        // index.
        figures.push_back(report.difficulty.figure);
        if (progress) std::fprintf(stderr, "\rlevel %zu of %zu", i + 1, levels.size());
    }
    // Ends the progress line, so the next message doesn't start in the middle of it.
    if (progress) std::fprintf(stderr, "\n");
    if (!App::LevelCurve::Draw(figures, file->filename().string(), out->second)) {
        std::fprintf(stderr, "coverun-levels: could not draw the curve into %s\n", out->second.c_str());
        return 1;
    }
    std::printf("the difficulty of %zu levels drawn into %s\n", levels.size(), out->second.c_str());
    return 0;
}

int Generate(const Args& args) {
    if (args.positional.size() > 1) return Usage("generate takes options only");
    const auto out = args.values.find("--out");
    if (out == args.values.end()) return Usage("generate needs --out FILE");
    // Starts with the struct's own defaults; options that aren't given leave them alone.
    App::GeneratorParams p;
    // Ties each count option to the field it fills. A new one needs an entry here and in
    // VALUE_OPTIONS.
    const std::pair<const char*, int*> whole[] = {{"--count", &p.count},   {"--swimmers", &p.swimmers}, {"--rocks", &p.rocks},
                                                  {"--coins", &p.coins},   {"--linear", &p.linear},     {"--circles", &p.circles},
                                                  {"--tries", &p.tries}};
    for (const auto& [name, target] : whole) {
        if (auto it = args.values.find(name); it != args.values.end()) {
            const auto n = WholeNumber(it->second);
            // The upper limit also makes the narrowing from long to int below lossless.
            if (!n || *n < 0 || *n > 100000) return Usage(std::string(name) + " needs a whole number of 0 or more, got \"" + it->second + "\"");
            *target = static_cast<int>(*n);
        }
    }
    // Handled apart from the table because its field is unsigned and the limit of 100000 doesn't
    // apply to it.
    if (auto it = args.values.find("--seed"); it != args.values.end()) {
        const auto n = WholeNumber(it->second);
        if (!n || *n < 0) return Usage("--seed needs a whole number of 0 or more, got \"" + it->second + "\"");
        p.seed = static_cast<unsigned>(*n);
    }
    const std::pair<const char*, float*> real[] = {{"--difficulty", &p.difficulty}, {"--tolerance", &p.tolerance}};
    for (const auto& [name, target] : real) {
        if (auto it = args.values.find(name); it != args.values.end()) {
            const auto d = Number(it->second);
            // Only the form is tested here, so a negative number gets as far as Refusal.
            if (!d) return Usage(std::string(name) + " needs a number, got \"" + it->second + "\"");
            *target = static_cast<float>(*d);
        }
    }
    // Asked before any layout is tried; an empty answer lets the run go on.
    if (const std::string refusal = App::LevelGenerator::Refusal(p); !refusal.empty()) {
        std::fprintf(stderr, "coverun-levels: %s; nothing written\n", refusal.c_str());
        return 1;
    }
    const bool progress = ::isatty(STDERR_FILENO) != 0;
    const auto result = App::LevelGenerator::Generate(p, [progress](int tried, int kept) {
        // Printed at every twentieth layout (20, 40 and so on) to keep terminal output small.
        if (progress && tried % 20 == 0) std::fprintf(stderr, "\r%d layouts tried, %d kept", tried, kept);
    });
    if (progress) std::fprintf(stderr, "\n");
    if (!result.Ok()) {
        std::fprintf(stderr, "coverun-levels: %s; nothing written\n", result.error.c_str());
        return 1;
    }
    std::vector<Kestrel::CoveRun::Level> levels;
    // Copies each level, because result is read again for the summary after the write.
    for (const auto& g : result.levels) levels.push_back(g.level);
    const Kestrel::CoveRun::LevelsDatabase database(levels, App::GameTemplateTable());
    const auto written = Platform::Prefs::AtomicFile::Write(out->second, Kestrel::CoveRun::LevelsFile::Write(database));
    if (!written) {
        std::fprintf(stderr, "coverun-levels: cannot write %s: %s\n", out->second.c_str(), written.error.c_str());
        return 1;
    }
    // Printed only once the write has succeeded, so no level is announced that didn't reach the
    // file.
    for (const auto& g : result.levels) {
        // The index is the distance from the start of the vector, which works because g is a
        // reference to the element; looping over copies would break it.
        std::printf("level index %zu: difficulty %.2f, %d plans, spare %.2f s, nearest-first %s, %d boats to time\n",
                    static_cast<std::size_t>(&g - result.levels.data()), static_cast<double>(g.report.difficulty.figure),
                    g.report.difficulty.plansNeeded, static_cast<double>(g.report.difficulty.tightestSpare),
                    g.report.difficulty.nearestWins ? "wins" : "fails", g.report.difficulty.obstaclesTimed);
    }
    std::printf("%zu levels written to %s (%d layouts tried)\n", result.levels.size(), out->second.c_str(), result.tried);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    const std::vector<std::string> argvList(argv + 1, argv + argc);
    for (std::size_t i = 0; i < argvList.size(); ++i) {
        const std::string& a = argvList[i];
        // Help ends the run as soon as it is met, but a faulty option before it is reported first.
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (a == "--verbose") {
            args.verbose = true;
        } else if (a == "--json") {
            args.json = true;
        } else if (std::find(std::begin(VALUE_OPTIONS), std::end(VALUE_OPTIONS), a) != std::end(VALUE_OPTIONS)) {
            if (i + 1 >= argvList.size()) return Usage(a + " needs a value");
            // Steps over the value so the loop doesn't read it as an argument. The value is taken
            // as it stands, dashes included: "--seed -5" stores "-5", which Generate then refuses.
            args.values[a] = argvList[++i];
        } else if (a.rfind("--", 0) == 0) {
            return Usage("unknown option " + a);
        } else {
            // Options and positionals may be mixed, so "--json check" works like "check --json". A
            // word with a single dash, other than -h, lands here too.
            args.positional.push_back(a);
        }
    }
    if (args.positional.empty()) return Usage("no command given");
    const std::string& command = args.positional[0];
    if (command == "check") return Check(args);
    if (command == "render") return Render(args);
    if (command == "curve") return Curve(args);
    if (command == "generate") return Generate(args);
    return Usage("unknown command \"" + command + "\"");
}
