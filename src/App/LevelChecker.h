// Plans routes for levels and plays them through the real game headless, to tell whether each
// level can be won and with how many stars. Used by the coverun-levels program, the level editor
// and their tests.
#pragma once

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "App/LevelRules.h"
#include "Game/Scripts/LevelsSystem/Level.h"
#include "Game/Scripts/LevelsSystem/LevelsDatabase.h"
#include "Platform/Engine/Math.h"

namespace App {

class SimulationScene;
using Platform::Engine::Vector3;

// Distance on the sea plane (x, z), the height left out.
inline float FlatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The part of the sea the portrait camera shows, less a margin, and the HUD band at the top.
inline constexpr float SEA_HALF_WIDTH = 4.6f;
inline constexpr float SEA_HALF_HEIGHT = 8.6f;

struct PlayOutcome {
    bool finished = false;  // a level result came before the time limit
    bool won = false;
    int stars = 0;
    int coins = 0;
    int saved = 0;
    bool cutShort = false;  // stopped at the first loss: three stars were out of reach
    // Per swimmer: seconds of its wait left when it was saved; NaN when it was not saved.
    std::vector<float> spare;
};

// How hard a level plays, from what the checker found.
struct Difficulty {
    float figure = 0.0f;         // 0 (nothing to it) to 10
    float tightestSpare = 0.0f;  // seconds: the least wait left to any swimmer on the best plan
    int plansNeeded = 0;         // plans played until one won with three stars
    bool nearestWins = false;    // the plain nearest-first route wins with three stars
    int obstaclesTimed = 0;      // moving boats whose route the best plan crosses
    // The figure's parts by name, in a fixed order (for reports and the editor).
    std::vector<std::pair<std::string, double>> Parts() const;
};

struct LevelReport {
    int index = 0;             // 0-based
    bool winnable = false;     // some plan wins (any stars)
    int bestStars = 0;
    float routeLength = 0.0f;  // of the best plan, world units
    int plansTried = 0;
    std::vector<std::string> problems;  // broken invariants; the level is not played then
    std::vector<Finding> findings;      // content rules, and "three-stars" when no plan gets them
    Difficulty difficulty;
    std::vector<Vector3> bestRoute;     // the best winning plan, or the closest plan found
    bool bestRouteWon = false;
    // Three stars on some plan and no finding or problem: what CI and the editor's badge pass.
    bool Passes() const { return problems.empty() && findings.empty() && bestStars >= 3; }
};

class LevelChecker {
public:
    // What the loader does not refuse but a level must still respect: everything inside the
    // visible sea, and a start point clear of rocks and of obstacles' routes.
    static std::vector<std::string> InvariantProblems(const Kestrel::CoveRun::Level& level, int index);

    // Candidate routes, best guess first: tours through every swimmer and coin from the start
    // point, bent around rocks, in a few orders and with a few delays for moving obstacles.
    static std::vector<std::vector<Vector3>> PlanRoutes(const Kestrel::CoveRun::Level& level);

    // The plain route: nearest target first from the start, bent round rocks, no waiting.
    static std::vector<Vector3> NearestRoute(const Kestrel::CoveRun::Level& level);

    // Plays `route` on a fresh headless game scene holding only `level`, at 1/60 s a frame.
    // With `stopAtFirstLoss`, the run stops once a swimmer drowns (three stars are gone).
    static PlayOutcome Play(const Kestrel::CoveRun::Level& level, const std::vector<Vector3>& route, bool stopAtFirstLoss = false);

    // Hears every plan played: its number, its outcome and its length.
    using PlanListener = std::function<void(int plan, const PlayOutcome& outcome, float routeLength)>;
    // Invariants, content rules, then plans played until one gives three stars, and the
    // difficulty figure from what was played.
    static LevelReport Check(const Kestrel::CoveRun::Level& level, int index, const PlanListener& listener = {});

    // The report as the one line of JSON `coverun-levels check --json` prints.
    static std::string ToJson(const LevelReport& report);

    // Runs `game` (just built on `level`) until the level is laid out as the player first sees
    // it: every coin popped in.
    static void ShowAsFirstSeen(SimulationScene& game, const Kestrel::CoveRun::Level& level);
    // The level laid out as the player first sees it, drawn to a PNG. False (logged) on failure.
    static bool Render(const Kestrel::CoveRun::Level& level, const std::filesystem::path& out);

    static float RouteLength(const std::vector<Vector3>& route);
};

}  // namespace App
