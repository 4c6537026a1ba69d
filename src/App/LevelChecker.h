// Plans routes for levels and plays them through the real game headless, to tell whether each
// level can be won and with how many stars. Used by the coverun-levels program, the level editor
// and their tests.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "LevelsSystem/Level.h"
#include "LevelsSystem/LevelsDatabase.h"
#include "Platform/Engine/Math.h"

namespace App {

using Platform::Engine::Vector3;

// The part of the sea the portrait camera shows, less a margin, and the HUD band at the top.
inline constexpr float SEA_HALF_WIDTH = 4.6f;
inline constexpr float SEA_HALF_HEIGHT = 8.6f;

struct PlayOutcome {
    bool finished = false;  // a level result came before the time limit
    bool won = false;
    int stars = 0;
    int coins = 0;
};

struct LevelReport {
    int index = 0;             // 0-based
    bool winnable = false;
    int bestStars = 0;
    float routeLength = 0.0f;  // of the best plan, world units
    int plansTried = 0;
    std::vector<std::string> problems;  // broken invariants; the level is not played then
};

class LevelChecker {
public:
    // What the loader does not refuse but a level must still respect: everything inside the
    // visible sea, and a start point clear of rocks and of obstacles' routes.
    static std::vector<std::string> InvariantProblems(const Kestrel::CoveRun::Level& level, int index);

    // Candidate routes, best guess first: tours through every swimmer and coin from the start
    // point, bent around rocks, in a few orders and with a few delays for moving obstacles.
    static std::vector<std::vector<Vector3>> PlanRoutes(const Kestrel::CoveRun::Level& level);

    // Plays `route` on a fresh headless game scene holding only `level`, at 1/60 s a frame.
    static PlayOutcome Play(const Kestrel::CoveRun::Level& level, const std::vector<Vector3>& route);

    // Hears every plan played: its number, its outcome and its length.
    using PlanListener = std::function<void(int plan, const PlayOutcome& outcome, float routeLength)>;
    // Invariants, then plans played until one gives three stars.
    static LevelReport Check(const Kestrel::CoveRun::Level& level, int index, const PlanListener& listener = {});

    // The level laid out as the player first sees it, drawn to a PNG. False (logged) on failure.
    static bool Render(const Kestrel::CoveRun::Level& level, const std::filesystem::path& out);

    static float RouteLength(const std::vector<Vector3>& route);
};

}  // namespace App
