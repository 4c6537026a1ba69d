#include "App/LevelGenerator.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "App/LevelRules.h"
#include "App/LevelChecker.h"

namespace App {

using Kestrel::CharacterSave;
using Kestrel::Item;
using Kestrel::ItemSave;
using Kestrel::CoveRun::Level;
using Kestrel::CoveRun::MovingObstacleSave;
using Kestrel::CoveRun::MovingObstacleType;

namespace {

// Where items may go: inside the visible sea with room for their footprint.
constexpr float AREA_HALF_WIDTH = 4.1f;
constexpr float AREA_BOTTOM = -8.0f, AREA_TOP = 7.6f;
// Where a moving boat's route may run.
constexpr float ROUTE_HALF_WIDTH = 4.4f, ROUTE_HALF_HEIGHT = 7.9f;
// Room kept round the interface's covered areas.
constexpr float COVER_MARGIN = 0.95f;
// The boat covers 30 % of its 15 units a second; turns and the hull's lag cost a little more.
constexpr float BOAT_UNITS_PER_SECOND = 4.5f;
constexpr float TURN_ALLOWANCE = 1.12f;
constexpr float OBSTACLE_GAP = 1.8f;
constexpr float SWIMMER_GAP = 2.0f, COIN_GAP = 1.1f, ROCK_GAP = 1.7f, START_GAP = 2.4f;
constexpr int PLACEMENT_TRIES = 80;

using Rng = std::mt19937;

float Uniform(Rng& rng, float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
bool Chance(Rng& rng, float p) { return Uniform(rng, 0.0f, 1.0f) < p; }


struct Placed {
    Vector3 p;
    float gap;
};

bool FreeOfCover(Vector3 p) {
    for (const CoverLayout& layout : LevelRules::Layouts()) {
        for (const CoveredArea& a : layout.areas) {
            if (p.x > a.minX - COVER_MARGIN && p.x < a.maxX + COVER_MARGIN && p.z > a.minZ - COVER_MARGIN && p.z < a.maxZ + COVER_MARGIN) {
                return false;
            }
        }
    }
    return true;
}

// Room for an item of `gap` at `p`: in the open sea, clear of what is placed and out of the
// sweep of the moving boats.
struct Room {
    std::vector<Placed> placed;
    std::vector<MovingObstacleSave> sweeps;
};

bool Fits(Vector3 p, float gap, const Room& room) {
    if (std::fabs(p.x) > AREA_HALF_WIDTH || p.z < AREA_BOTTOM || p.z > AREA_TOP || !FreeOfCover(p)) return false;
    for (const MovingObstacleSave& o : room.sweeps) {
        if (LevelRules::RouteClearance(o, p) < gap * 0.5f) return false;
    }
    const std::vector<Placed>& placed = room.placed;
    return std::all_of(placed.begin(), placed.end(), [&](const Placed& q) { return FlatDistance(p, q.p) >= (gap + q.gap) * 0.5f; });
}

// A point near `want` (within `spread`) that fits, or none.
std::optional<Vector3> PlaceNear(Rng& rng, Vector3 want, float spread, float gap, Room& room) {
    for (int i = 0; i < PLACEMENT_TRIES; ++i) {
        const Vector3 p{want.x + Uniform(rng, -spread, spread), 0.0f, want.z + Uniform(rng, -spread, spread)};
        if (Fits(p, gap, room)) {
            room.placed.push_back({p, gap});
            return p;
        }
    }
    return std::nullopt;
}

std::optional<Vector3> PlaceAnywhere(Rng& rng, float gap, Room& room) {
    return PlaceNear(rng, {0.0f, 0.0f, (AREA_BOTTOM + AREA_TOP) * 0.5f}, std::max(AREA_HALF_WIDTH, (AREA_TOP - AREA_BOTTOM) * 0.5f), gap,
                     room);
}

// Where the boat starts: mostly low on the screen, sometimes at a side, the top or the middle,
// so the levels do not all open the same way.
Vector3 StartSpot(Rng& rng) {
    const float shape = Uniform(rng, 0.0f, 1.0f);
    if (shape < 0.45f) return {Uniform(rng, -2.5f, 2.5f), 0.0f, Uniform(rng, -4.6f, -3.6f)};
    if (shape < 0.7f) return {Chance(rng, 0.5f) ? Uniform(rng, -3.6f, -2.6f) : Uniform(rng, 2.6f, 3.6f), 0.0f, Uniform(rng, -4.0f, 1.0f)};
    if (shape < 0.85f) return {Uniform(rng, -2.0f, 2.0f), 0.0f, Uniform(rng, 5.0f, 6.2f)};
    return {Uniform(rng, -1.5f, 1.5f), 0.0f, Uniform(rng, -1.5f, 1.5f)};
}

// How much wait the tightest swimmer has beyond the planned route's arrival, by difficulty.
float SlackFor(float difficulty, Rng& rng) {
    if (difficulty < 0) return Uniform(rng, 1.0f, 4.0f);
    return std::clamp(4.0f - 3.5f * difficulty / 6.0f + Uniform(rng, -0.4f, 0.4f), 0.3f, 4.5f);
}

ItemSave Placement(Item kind, Vector3 p, Rng& rng) {
    const float turn = kind == Item::Rock ? Uniform(rng, 0.0f, 90.0f) : 0.0f;
    const float size = kind == Item::Rock ? Uniform(rng, 0.9f, 1.25f) : 1.0f;
    return ItemSave(kind, p, {0.0f, turn, 0.0f}, {size, 1.0f, size});
}

float Round2(float v) { return std::round(v * 100.0f) / 100.0f; }
Vector3 Round2(Vector3 v) { return {Round2(v.x), 0.0f, Round2(v.z)}; }

MovingObstacleSave DrawObstacle(Rng& rng, bool circle, const std::vector<Vector3>& stops) {
    MovingObstacleSave o;
    o.movementSpeed = Round2(Uniform(rng, 6.0f, 10.5f));
    o.inverseDirection = Chance(rng, 0.5f);
    const std::size_t leg = stops.size() > 1 ? 1 + static_cast<std::size_t>(rng() % (stops.size() - 1)) : 0;
    const Vector3 mid = Vector3::Lerp(stops[leg > 0 ? leg - 1 : 0], stops[leg], Uniform(rng, 0.3f, 0.7f));
    if (circle) {
        o.type = MovingObstacleType::Circle;
        o.circlarMovementRadius = Round2(Uniform(rng, 1.2f, 2.3f));
        const float a = Uniform(rng, 0.0f, 6.2831853f);
        o.circlarMovementCenter = Round2(mid + Vector3{std::cos(a), 0.0f, std::sin(a)} * o.circlarMovementRadius);
    } else {
        o.type = MovingObstacleType::Linear;
        const Vector3 dir = stops.size() > 1 ? stops[leg] - stops[leg > 0 ? leg - 1 : 0] : Vector3{1, 0, 0};
        const float len = std::max(1e-3f, std::hypot(dir.x, dir.z));
        // Across the leg, turned a little either way.
        const float spin = Uniform(rng, -0.5f, 0.5f);
        Vector3 across{-dir.z / len, 0.0f, dir.x / len};
        across = {across.x * std::cos(spin) - across.z * std::sin(spin), 0.0f, across.x * std::sin(spin) + across.z * std::cos(spin)};
        const float half = Uniform(rng, 1.8f, 3.6f);
        auto clampToSea = [](Vector3 v) {
            return Vector3{std::clamp(v.x, -AREA_HALF_WIDTH, AREA_HALF_WIDTH), 0.0f, std::clamp(v.z, AREA_BOTTOM + 0.5f, AREA_TOP)};
        };
        o.linearMovementStartPosition = Round2(clampToSea(mid - across * half));
        o.linearMovementFinishPosition = Round2(clampToSea(mid + across * half));
    }
    return o;
}

// The whole route inside the sea's drawn area, with room for the boat at its ends.
bool RouteOnScreen(const MovingObstacleSave& o) {
    auto inside = [](Vector3 p, float margin) { return std::fabs(p.x) <= ROUTE_HALF_WIDTH - margin && std::fabs(p.z) <= ROUTE_HALF_HEIGHT - margin; };
    if (o.type == MovingObstacleType::Circle) return inside(o.circlarMovementCenter, o.circlarMovementRadius);
    return inside(o.linearMovementStartPosition, 0.0f) && inside(o.linearMovementFinishPosition, 0.0f);
}

// Where a moving boat waits before the run: its route's first point.
Vector3 RestingPlace(const MovingObstacleSave& o) {
    if (o.type == MovingObstacleType::Circle) return o.circlarMovementCenter + Vector3{o.circlarMovementRadius, 0.0f, 0.0f};
    return o.inverseDirection ? o.linearMovementFinishPosition : o.linearMovementStartPosition;
}

// Two boats resting on one spot would be drawn one over the other.
bool StartsOnAnother(const MovingObstacleSave& o, const std::vector<MovingObstacleSave>& others) {
    return std::any_of(others.begin(), others.end(), [&](const MovingObstacleSave& q) { return FlatDistance(RestingPlace(o), RestingPlace(q)) < OBSTACLE_GAP; });
}

std::vector<CharacterSave> SwimmersAt(const std::vector<Vector3>& at) {
    std::vector<CharacterSave> out;
    for (Vector3 p : at) out.emplace_back(ItemSave(Item::Character, p, {}, Vector3::One()), 1);
    return out;
}

}  // namespace

std::string LevelGenerator::Refusal(const GeneratorParams& p) {
    if (p.count < 1) return "--count must be at least 1";
    if (p.swimmers < 1) return "a level needs at least one swimmer";
    if (p.swimmers > MAX_SWIMMERS) {
        return std::to_string(p.swimmers) + " swimmers do not fit: the sea holds at most " + std::to_string(MAX_SWIMMERS) +
               " with room to steer between them";
    }
    if (p.swimmers + p.coins + p.rocks > MAX_ITEMS) {
        return std::to_string(p.swimmers + p.coins + p.rocks) + " swimmers, coins and rocks do not fit: the sea holds at most " +
               std::to_string(MAX_ITEMS);
    }
    if (p.linear + p.circles > MAX_OBSTACLES) {
        return std::to_string(p.linear + p.circles) + " moving boats do not fit: a level has at most " + std::to_string(MAX_OBSTACLES);
    }
    if (p.difficulty > 10.0f) return "difficulty " + std::to_string(p.difficulty) + " is beyond the scale (0 to 10)";
    if (p.tolerance <= 0.0f) return "--tolerance must be above 0";
    if (p.tries < 1) return "--tries must be at least 1";
    return {};
}

Level LevelGenerator::Draw(const GeneratorParams& params, unsigned seed) {
    Rng rng(seed);
    Room room;
    Vector3 start = Round2(StartSpot(rng));
    for (int i = 0; i < PLACEMENT_TRIES && !Fits(start, 0.0f, room); ++i) start = Round2(StartSpot(rng));
    room.placed.push_back({start, START_GAP});

    std::vector<Vector3> swimmers;
    for (int i = 0; i < params.swimmers; ++i) {
        if (auto p = PlaceAnywhere(rng, SWIMMER_GAP, room)) swimmers.push_back(Round2(*p));
    }
    // The intended order: nearest first for easy levels, a shuffled one (that the nearest-first
    // route gets wrong once the waits are tight) more often as the difficulty grows.
    std::vector<std::size_t> order(swimmers.size());
    std::iota(order.begin(), order.end(), 0);
    const float hard = params.difficulty < 0 ? 0.5f : std::clamp(params.difficulty / 7.0f, 0.0f, 1.0f);
    if (Chance(rng, hard * 0.8f)) {
        std::shuffle(order.begin(), order.end(), rng);
    } else {
        Vector3 from = start;
        std::vector<std::size_t> left = order;
        order.clear();
        while (!left.empty()) {
            auto it = std::min_element(left.begin(), left.end(), [&](std::size_t a, std::size_t b) { return FlatDistance(from, swimmers[a]) < FlatDistance(from, swimmers[b]); });
            from = swimmers[*it];
            order.push_back(*it);
            left.erase(it);
        }
    }
    std::vector<Vector3> stops{start};
    for (std::size_t i : order) stops.push_back(swimmers[i]);

    // Moving boats crossing a leg of the route: a straight run across it, or a circle the
    // route cuts.
    std::vector<MovingObstacleSave> obstacles;
    for (int i = 0; i < params.linear + params.circles; ++i) {
        const bool circle = i >= params.linear;
        for (int attempt = 0; attempt < PLACEMENT_TRIES; ++attempt) {
            const MovingObstacleSave o = DrawObstacle(rng, circle, stops);
            if (!RouteOnScreen(o) || StartsOnAnother(o, obstacles)) continue;
            // Kept only when its route is clear of everything placed and of the interface.
            const Level alone({}, start, SwimmersAt(swimmers), {o}, {}, {}, 10.0f);
            if (LevelChecker::InvariantProblems(alone, 0).empty() && LevelRules::ObstacleRoutes(alone, 0).empty() &&
                LevelRules::UiCover(alone, 0).empty()) {
                obstacles.push_back(o);
                break;
            }
        }
    }

    room.sweeps = obstacles;
    // Coins along the intended route's legs, a little off the line, so the route that takes
    // them is a choice of order rather than a detour.
    std::vector<ItemSave> items;
    for (int i = 0; i < params.coins; ++i) {
        const std::size_t leg = stops.size() > 1 ? 1 + static_cast<std::size_t>(rng() % (stops.size() - 1)) : 0;
        const Vector3 a = stops[leg > 0 ? leg - 1 : 0], b = stops[leg];
        const Vector3 want = Vector3::Lerp(a, b, Uniform(rng, 0.25f, 0.75f));
        auto p = PlaceNear(rng, want, 0.9f, COIN_GAP, room);
        if (!p) p = PlaceAnywhere(rng, COIN_GAP, room);
        if (p) items.push_back(Placement(Item::Coin, Round2(*p), rng));
    }
    // Rocks across the legs (the route must bend round them) or anywhere.
    for (int i = 0; i < params.rocks; ++i) {
        std::optional<Vector3> p;
        if (stops.size() > 1 && Chance(rng, 0.7f)) {
            const std::size_t leg = 1 + static_cast<std::size_t>(rng() % (stops.size() - 1));
            p = PlaceNear(rng, Vector3::Lerp(stops[leg - 1], stops[leg], Uniform(rng, 0.35f, 0.65f)), 0.5f, ROCK_GAP, room);
        }
        if (!p) p = PlaceAnywhere(rng, ROCK_GAP, room);
        if (p) items.push_back(Placement(Item::Rock, Round2(*p), rng));
    }

    // Waits: the planned arrival at each swimmer plus some slack, tightest for one of them.
    const float slack = SlackFor(params.difficulty, rng) + 0.6f * static_cast<float>(obstacles.size());
    std::vector<float> waits(swimmers.size(), 0.0f);
    float travelled = 0.0f;
    const std::size_t tightest = swimmers.empty() ? 0 : static_cast<std::size_t>(rng() % swimmers.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        travelled += FlatDistance(stops[k], stops[k + 1]);
        const float arrival = travelled / BOAT_UNITS_PER_SECOND * TURN_ALLOWANCE + 0.3f;
        waits[order[k]] = arrival + slack + (k == tightest ? 0.0f : Uniform(rng, 0.4f, 2.5f));
    }
    const float longest = waits.empty() ? 1.0f : *std::max_element(waits.begin(), waits.end());
    const float duration = std::max(5.0f, std::ceil(longest));
    std::vector<CharacterSave> characters;
    for (std::size_t i = 0; i < swimmers.size(); ++i) {
        CharacterSave c(ItemSave(Item::Character, swimmers[i], {}, Vector3::One()), 1);
        c.SetWaitingPercentage(Round2(std::clamp(waits[i] / duration, 0.05f, 1.0f)));
        characters.push_back(c);
    }
    return Level(items, start, characters, obstacles, {}, {}, duration);
}

GenerateResult LevelGenerator::Generate(const GeneratorParams& params, const Progress& progress) {
    GenerateResult result;
    result.error = Refusal(params);
    if (!result.error.empty()) return result;
    const int budget = params.tries * params.count;
    float closestGap = std::numeric_limits<float>::infinity();
    for (int t = 0; t < budget && static_cast<int>(result.levels.size()) < params.count; ++t) {
        ++result.tried;
        const Level level = Draw(params, params.seed * 7919u + static_cast<unsigned>(t));
        if (progress) progress(result.tried, static_cast<int>(result.levels.size()));
        // The cheap refusals first: a layout short of what was asked, or breaking a rule.
        if (static_cast<int>(level.CharactersList().size()) != params.swimmers ||
            static_cast<int>(level.ItemsList().size()) != params.coins + params.rocks ||
            static_cast<int>(level.MovingObstaclesList().size()) != params.linear + params.circles) {
            ++result.crowded;
            continue;
        }
        const int index = static_cast<int>(result.levels.size());
        if (!LevelChecker::InvariantProblems(level, index).empty() || !LevelRules::All(level, index).empty()) {
            ++result.brokeRules;
            continue;
        }
        LevelReport report = LevelChecker::Check(level, index);
        if (!report.Passes()) {
            ++result.notWon;
            continue;
        }
        if (params.difficulty >= 0) {
            const float gap = std::fabs(report.difficulty.figure - params.difficulty);
            if (gap < closestGap) closestGap = gap, result.closest = report.difficulty.figure;
            if (gap > params.tolerance) {
                ++result.offTarget;
                continue;
            }
        }
        result.levels.push_back({level, std::move(report)});
    }
    if (static_cast<int>(result.levels.size()) < params.count) {
        std::string why = "only " + std::to_string(result.levels.size()) + " of " + std::to_string(params.count) +
                          " levels passed the rules and the checker";
        if (params.difficulty >= 0) {
            char buf[160];
            std::snprintf(buf, sizeof buf, " at difficulty %.2f +- %.2f", static_cast<double>(params.difficulty),
                          static_cast<double>(params.tolerance));
            why += buf;
            if (result.closest >= 0) {
                std::snprintf(buf, sizeof buf, " (the closest layout that passed came to %.2f)", static_cast<double>(result.closest));
                why += buf;
            } else {
                why += " (no layout passed at all)";
            }
        }
        result.error = why + " in " + std::to_string(result.tried) + " layouts (" + std::to_string(result.crowded) + " too crowded to place, " +
                       std::to_string(result.brokeRules) + " broke a rule, " + std::to_string(result.notWon) + " not won with three stars, " +
                       std::to_string(result.offTarget) + " off the difficulty)";
        result.levels.clear();
    }
    return result;
}

}  // namespace App
