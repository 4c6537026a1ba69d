// coverun-levels: checks that every shipped level can be won, and draws a level's layout.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LevelsSystem/LevelsFile.h"
#include "Platform/Engine/Log.h"
#include "tools/levels/LevelChecker.h"

namespace {

constexpr const char* USAGE =
    "usage: coverun-levels check [--levels FILE] [--verbose]\n"
    "       coverun-levels render LEVEL --out FILE.png [--levels FILE]\n"
    "\n"
    "check   loads the levels file as the game does, refuses levels that break its rules (items\n"
    "        outside the visible sea, a start point inside a rock or an obstacle's route), plays\n"
    "        planned routes through the game headless and prints, per level, whether it can be\n"
    "        won, the best stars found and the route length. Exits 1 when any level cannot be won.\n"
    "render  draws level LEVEL (1 is the first) as the player first sees it into a PNG.\n"
    "--verbose       check: one line per plan played, on the error stream\n"
    "--levels FILE   the levels file (default: the shipped data/levels.json)\n";

int Check(const std::filesystem::path& file, bool verbose) {
    const auto loaded = Kestrel::CoveRun::LevelsFile::Load(file);
    if (!loaded.Ok()) {
        std::fprintf(stderr, "coverun-levels: %s\n", loaded.error.c_str());
        return 1;
    }
    const auto& levels = loaded.database->LevelsList();
    bool allWinnable = true;
    std::printf("%-6s %-9s %-6s %-8s %s\n", "level", "winnable", "stars", "route", "plans");
    for (std::size_t i = 0; i < levels.size(); ++i) {
        CoveRunLevels::LevelChecker::PlanListener listener;
        if (verbose) {
            listener = [i](int plan, const CoveRunLevels::PlayOutcome& o, float length) {
                std::fprintf(stderr, "level %zu plan %d: %s, %d stars, %d coins, route %.1f\n", i + 1, plan,
                             !o.finished ? "no result" : o.won ? "won" : "lost", o.stars, o.coins, length);
            };
        }
        const auto report = CoveRunLevels::LevelChecker::Check(levels[i], static_cast<int>(i), listener);
        for (const auto& problem : report.problems) std::fprintf(stderr, "coverun-levels: %s: %s\n", file.string().c_str(), problem.c_str());
        allWinnable = allWinnable && report.winnable;
        std::printf("%-6zu %-9s %-6d %-8.1f %d\n", i + 1, report.winnable ? "yes" : "no", report.bestStars, report.routeLength,
                    report.plansTried);
        std::fflush(stdout);
    }
    if (levels.empty()) {
        std::fprintf(stderr, "coverun-levels: %s: no levels\n", file.string().c_str());
        return 1;
    }
    return allWinnable ? 0 : 1;
}

int Render(const std::filesystem::path& file, const std::string& levelArg, const std::string& out) {
    const auto loaded = Kestrel::CoveRun::LevelsFile::Load(file);
    if (!loaded.Ok()) {
        std::fprintf(stderr, "coverun-levels: %s\n", loaded.error.c_str());
        return 1;
    }
    const auto& levels = loaded.database->LevelsList();
    char* end = nullptr;
    const long number = std::strtol(levelArg.c_str(), &end, 10);
    if (levelArg.empty() || *end != '\0' || number < 1 || number > static_cast<long>(levels.size())) {
        std::fprintf(stderr, "coverun-levels: LEVEL must be a number from 1 to %zu, not \"%s\"\n", levels.size(), levelArg.c_str());
        return 2;
    }
    if (!CoveRunLevels::LevelChecker::Render(levels[static_cast<std::size_t>(number - 1)], out)) {
        std::fprintf(stderr, "coverun-levels: could not draw level %ld into %s\n", number, out.c_str());
        return 1;
    }
    std::printf("level %ld drawn into %s\n", number, out.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::filesystem::path levels = Kestrel::CoveRun::LevelsFile::DefaultPath();
    std::string out;
    bool verbose = false;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (args[i] == "--verbose") {
            verbose = true;
        } else if ((args[i] == "--levels" || args[i] == "--out") && i + 1 < args.size()) {
            if (args[i] == "--levels") levels = args[i + 1];
            else out = args[i + 1];
            ++i;
        } else if (args[i].rfind("--", 0) == 0) {
            std::fprintf(stderr, "coverun-levels: unknown or incomplete option %s\n%s", args[i].c_str(), USAGE);
            return 2;
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() == 1 && positional[0] == "check") return Check(levels, verbose);
    if (positional.size() == 2 && positional[0] == "render" && !out.empty()) return Render(levels, positional[1], out);
    std::fputs(USAGE, stderr);
    return 2;
}
