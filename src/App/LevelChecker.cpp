/*
 * Judges a level by playing it. Check first tests the geometry and stops there if something is
 * wrong; otherwise it plans routes, plays them in a simulation one after another until one wins
 * three stars, and turns the outcomes into a difficulty figure and findings. A route is made in
 * stages: the swimmers and coins are put in order, the legs between them are bent round rocks, and
 * the result is cut into closely spaced points. The order of the plans matters, because the number
 * tried is itself part of the difficulty.
 */
#include "App/LevelChecker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <nlohmann/json.hpp>

#include "App/SimulationScene.h"
#include "Platform/Engine/Log.h"
#include "Platform/Render/OffscreenRenderer.h"

namespace App {

using Kestrel::CoveRun::Level;
using Kestrel::CoveRun::MovingObstacleSave;
using Kestrel::CoveRun::MovingObstacleType;

namespace {

// The hull's half length plus a rock's half diagonal, with room for the boat's lag on turns.
constexpr float ROCK_CLEARANCE = 1.45f;
// A point every this many world units along a planned route (the finger's trail is finer).
constexpr float ROUTE_SPACING = 0.25f;
// Longest game time one plan may take before it counts as not finished.
constexpr float MAX_RUN_SECONDS = 60.0f;
// Start point to an obstacle's route: the obstacle's half diagonal plus the hull's half length.
constexpr float START_OBSTACLE_CLEARANCE = 0.85f + 0.65f;

// A place the boat has to visit, either a swimmer or a coin. The deadline only influences the
// order of visits; a target is not dropped for being late.
struct Target {
    Vector3 position;
    float deadline;  // seconds after release; infinity for coins
};

std::string Where(int index) { return LevelRules::Where(index); }

bool InsideSea(Vector3 p) { return std::fabs(p.x) <= SEA_HALF_WIDTH && std::fabs(p.z) <= SEA_HALF_HEIGHT; }


// Projects p onto the segment in the x-z plane and clamps to its ends. With a at (0, 0), b at (4,
// 0) and p at (1, 3), t is 4 / 16 = 0.25 and the result is (1, 0). A segment of no length returns
// a, which avoids dividing by zero.
Vector3 ClosestOnSegment(Vector3 a, Vector3 b, Vector3 p) {
    const Vector3 ab = b - a;
    const float len2 = ab.x * ab.x + ab.z * ab.z;
    if (len2 <= 0.0f) return a;
    const float t = std::clamp(((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Keeps detours 0.3 inside the edge and flattens them to y = 0.
Vector3 ClampToSea(Vector3 p) {
    return {std::clamp(p.x, -SEA_HALF_WIDTH + 0.3f, SEA_HALF_WIDTH - 0.3f), 0.0f,
            std::clamp(p.z, -SEA_HALF_HEIGHT + 0.3f, SEA_HALF_HEIGHT - 0.3f)};
}

// a -> b bent around the rocks in the way (a few levels of detours at most).
void AppendLeg(std::vector<Vector3>& waypoints, Vector3 a, Vector3 b, const std::vector<Vector3>& rocks, int depth) {
    // Four levels of splitting give at most 16 legs. At the limit a leg is laid straight even if a
    // rock is in its way, so the recursion ends on crowded levels.
    if (depth < 4) {
        for (const Vector3& rock : rocks) {
            const Vector3 c = ClosestOnSegment(a, b, rock);
            // A leg is bent when it passes closer than 1.45 to a rock, unless one of its ends lies
            // within 0.725 of that rock: a detour cannot move the ends, so splitting would not
            // help.
            if (FlatDistance(c, rock) >= ROCK_CLEARANCE || FlatDistance(a, rock) < ROCK_CLEARANCE * 0.5f || FlatDistance(b, rock) < ROCK_CLEARANCE * 0.5f) continue;
            Vector3 away{c.x - rock.x, 0.0f, c.z - rock.z};
            float len = std::hypot(away.x, away.z);
            if (len < 1e-3f) {  // dead centre: go round on the left of the leg
                away = {-(b.z - a.z), 0.0f, b.x - a.x};
                len = std::hypot(away.x, away.z);
                if (len < 1e-6f) continue;
            }
            // Pushes the passing point out to 1.45 * 1.25 = 1.8125 from the rock, on the side
            // where the leg already ran. A leg along z = 0 past a rock at (0, 0.5) gets its detour
            // at (0, -1.3125), before clamping to the sea.
            const Vector3 detour = ClampToSea(rock + away * (ROCK_CLEARANCE * 1.25f / len));
            // Both halves are checked against the full list of rocks again, since a detour may run
            // into another one. The first half must come first, as points are appended in travel
            // order.
            AppendLeg(waypoints, a, detour, rocks, depth + 1);
            AppendLeg(waypoints, detour, b, rocks, depth + 1);
            return;
        }
    }
    // Just the end is added; the caller already has the start of the leg in the list.
    waypoints.push_back(b);
}

std::vector<Vector3> Densify(const std::vector<Vector3>& waypoints) {
    std::vector<Vector3> out;
    if (waypoints.empty()) return out;
    out.push_back(waypoints.front());
    for (std::size_t i = 1; i < waypoints.size(); ++i) {
        const Vector3 a = waypoints[i - 1], b = waypoints[i];
        // Rounding up keeps the spacing at or below 0.25: waypoints 0.6 apart get 3 steps of 0.2.
        // At least one step is taken, so coinciding waypoints do not divide by zero.
        const int steps = std::max(1, static_cast<int>(std::ceil(FlatDistance(a, b) / ROUTE_SPACING)));
        for (int s = 1; s <= steps; ++s) out.push_back(Vector3::Lerp(a, b, static_cast<float>(s) / static_cast<float>(steps)));
    }
    return out;
}

// Greedy tour: the next target is the one with the least cost from where the boat is.
std::vector<Target> GreedyOrder(Vector3 from, std::vector<Target> left, float urgency) {
    std::vector<Target> order;
    while (!left.empty()) {
        std::size_t best = 0;
        float bestCost = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i < left.size(); ++i) {
            float cost = FlatDistance(from, left[i].position);
            // With urgency 0.5, a swimmer 4 away with 6 seconds costs 7 and beats one 2 away with
            // 12 seconds, which costs 8; with urgency 0 the nearer one wins. Coins are left out of
            // this term because zero times infinity would make the cost NaN, which never compares
            // as smaller.
            if (std::isfinite(left[i].deadline)) cost += urgency * left[i].deadline;
            if (cost < bestCost) bestCost = cost, best = i;
        }
        from = left[best].position;
        order.push_back(left[best]);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(best));
    }
    return order;
}

// Measures straight lines from stop to stop, without rock detours and without a way back to the
// start.
float TourLength(Vector3 from, const std::vector<Target>& order) {
    float length = 0.0f;
    for (const Target& t : order) length += FlatDistance(from, t.position), from = t.position;
    return length;
}

// Shortens an open tour by reversing stretches of it while that helps.
std::vector<Target> TwoOpt(Vector3 from, std::vector<Target> order) {
    bool improved = true;
    // The cap on passes bounds the work on levels with many targets; usually a pass without gain
    // ends the loop earlier.
    for (int pass = 0; improved && pass < 20; ++pass) {
        improved = false;
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            for (std::size_t j = i + 1; j < order.size(); ++j) {
                std::vector<Target> candidate = order;
                // Reversing positions 1 to 2 of A B C D gives A C B D. Deadlines play no part
                // here, only length.
                std::reverse(candidate.begin() + static_cast<std::ptrdiff_t>(i), candidate.begin() + static_cast<std::ptrdiff_t>(j) + 1);
                // The margin keeps rounding noise from counting as a gain, which could swap two
                // equal tours back and forth. A gain is adopted at once, so later pairs work on
                // the new order.
                if (TourLength(from, candidate) + 1e-4f < TourLength(from, order)) order = std::move(candidate), improved = true;
            }
        }
    }
    return order;
}

// A small loop by the start point: the boat sets off a moment later without leaving its place.
std::vector<Vector3> DelayLoop(Vector3 start, float radius, const std::vector<Vector3>& rocks) {
    std::vector<Vector3> loop;
    for (float side : {1.0f, -1.0f}) {
        // The centre lies one radius from the start at 45 degrees, first towards positive x and
        // then towards negative x, so the circle passes through the start point itself.
        const Vector3 centre = start + Vector3{side * radius * 0.7071f, 0.0f, radius * 0.7071f};
        if (!InsideSea(centre + Vector3{side * radius, 0.0f, 0.0f})) continue;
        bool clear = true;
        // A centre farther than the radius plus the clearance keeps the whole circle clear of the
        // rock.
        for (const Vector3& rock : rocks) clear = clear && FlatDistance(centre, rock) > radius + ROCK_CLEARANCE;
        if (!clear) continue;
        // Round the circle from the start point and back to it.
        const float from = std::atan2(start.z - centre.z, start.x - centre.x);
        constexpr int STEPS = 16;
        for (int s = 1; s <= STEPS; ++s) {
            // The sixteenth step completes the full turn, so the loop ends where the first leg
            // begins. The side also sets the direction of turning.
            const float a = from - side * static_cast<float>(s) / STEPS * 6.2831853f;
            loop.push_back(centre + Vector3{std::cos(a), 0.0f, std::sin(a)} * radius);
        }
        return loop;
    }
    // Neither side had room; the empty list tells PlanRoutes to leave this delay out.
    return loop;
}

}  // namespace

float LevelChecker::RouteLength(const std::vector<Vector3>& route) {
    float length = 0.0f;
    for (std::size_t i = 1; i < route.size(); ++i) length += Vector3::Distance(route[i - 1], route[i]);
    return length;
}

// Gathers the problems instead of stopping at the first, so one call reports them together. Check
// plays no plan unless the list comes back empty.
std::vector<std::string> LevelChecker::InvariantProblems(const Level& level, int index) {
    std::vector<std::string> problems;
    auto outside = [&](const std::string& field, Vector3 p) {
        if (!InsideSea(p)) {
            problems.push_back(Where(index) + ": " + field + ": outside the visible sea (" + std::to_string(p.x) + ", " +
                               std::to_string(p.z) + ")");
        }
    };
    const Vector3 start = level.StartPoint();
    outside("startPoint", start);
    for (std::size_t i = 0; i < level.CharactersList().size(); ++i) {
        outside("charactersList[" + std::to_string(i) + "].itemSave.position", level.CharactersList()[i].ItemSave().Position());
    }
    for (std::size_t i = 0; i < level.ItemsList().size(); ++i) {
        const auto& item = level.ItemsList()[i];
        const std::string field = "itemsList[" + std::to_string(i) + "]";
        outside(field + ".position", item.Position());
        if (item.Type() == Kestrel::Item::Rock) {
            // The rock's box (0.9 across at scale 1) grown by the hull's half length.
            const float halfX = 0.45f * std::fabs(item.Scale().x) + 0.65f, halfZ = 0.45f * std::fabs(item.Scale().z) + 0.65f;
            // Both axes have to overlap. At scale 1 the reach is 0.45 + 0.65 = 1.1, so a start 1.0
            // away in x but 1.2 away in z is accepted.
            if (std::fabs(start.x - item.Position().x) < halfX && std::fabs(start.z - item.Position().z) < halfZ) {
                problems.push_back(Where(index) + ": startPoint: inside the collider of the rock " + field);
            }
        }
    }
    for (std::size_t i = 0; i < level.MovingObstaclesList().size(); ++i) {
        const MovingObstacleSave& o = level.MovingObstaclesList()[i];
        const std::string field = "movingObstaclesList[" + std::to_string(i) + "]";
        float gap = 0.0f;
        if (o.type == MovingObstacleType::Linear) {
            outside(field + ".linearMovementStartPosition", o.linearMovementStartPosition);
            outside(field + ".linearMovementFinishPosition", o.linearMovementFinishPosition);
            gap = FlatDistance(ClosestOnSegment(o.linearMovementStartPosition, o.linearMovementFinishPosition, start), start);
        } else {
            const Vector3 c = o.circlarMovementCenter;
            const float r = o.circlarMovementRadius;
            outside(field + ".circlarMovementCenter", c);
            // These are the circle's extreme points in x and z. The sea is a rectangle along the
            // same axes, so if all four are inside, the whole circle is.
            for (Vector3 d : {Vector3{r, 0, 0}, Vector3{-r, 0, 0}, Vector3{0, 0, r}, Vector3{0, 0, -r}}) {
                outside(field + ".circlarMovementRadius", c + d);
            }
            // Distance to the ring, not to the disc: a start at the centre of a circle of radius 2
            // has a gap of 2 and passes the 1.5 limit.
            gap = std::fabs(FlatDistance(c, start) - r);
        }
        if (gap < START_OBSTACLE_CLEARANCE) problems.push_back(Where(index) + ": startPoint: inside the route of the obstacle " + field);
    }
    return problems;
}

namespace {

// Sorts the level into places to visit and rocks to avoid; other item types are ignored. A waiting
// share of 0.5 with a maximum of 20 seconds gives a deadline of 10. Swimmers go in before coins,
// and GreedyOrder settles equal costs in favour of the earlier entry.
void TargetsOf(const Level& level, std::vector<Target>& targets, std::vector<Vector3>& rocks) {
    for (const auto& c : level.CharactersList()) {
        targets.push_back({c.ItemSave().Position(), c.WaitingPercentage() * level.MaxWaitingDuration()});
    }
    for (const auto& item : level.ItemsList()) {
        if (item.Type() == Kestrel::Item::Coin) targets.push_back({item.Position(), std::numeric_limits<float>::infinity()});
        if (item.Type() == Kestrel::Item::Rock) rocks.push_back(item.Position());
    }
}

std::vector<Vector3> RouteThrough(Vector3 start, const std::vector<Target>& order, const std::vector<Vector3>& rocks) {
    std::vector<Vector3> waypoints{start};
    // The leg's start is passed by value, so it stays valid when AppendLeg makes the list it came
    // from grow.
    for (const Target& t : order) AppendLeg(waypoints, waypoints.back(), t.position, rocks, 0);
    return Densify(waypoints);
}

}  // namespace

// The obvious route: always on to the closest target, with no reordering and no delay. It is built
// by the same steps as the plans, so Check can recognise it among them by comparing points.
std::vector<Vector3> LevelChecker::NearestRoute(const Level& level) {
    std::vector<Target> targets;
    std::vector<Vector3> rocks;
    TargetsOf(level, targets, rocks);
    return RouteThrough(level.StartPoint(), GreedyOrder(level.StartPoint(), targets, 0.0f), rocks);
}

std::vector<std::vector<Vector3>> LevelChecker::PlanRoutes(const Level& level) {
    const Vector3 start = level.StartPoint();
    std::vector<Target> targets;
    std::vector<Vector3> rocks;
    TargetsOf(level, targets, rocks);

    std::vector<std::vector<Target>> orders;
    // Skips an order that visits the same positions as an earlier one, so an identical route is
    // not simulated twice or counted as another plan.
    auto addOrder = [&](std::vector<Target> order) {
        for (const auto& o : orders) {
            bool same = o.size() == order.size();
            for (std::size_t i = 0; same && i < o.size(); ++i) same = FlatDistance(o[i].position, order[i].position) < 1e-4f;
            if (same) return;
        }
        orders.push_back(std::move(order));
    };
    // The shortened tour goes first, then the plain nearest order, then orders that weigh
    // deadlines more and more heavily.
    const std::vector<Target> nearest = GreedyOrder(start, targets, 0.0f);
    addOrder(TwoOpt(start, nearest));
    addOrder(nearest);
    for (float urgency : {0.5f, 1.5f, 4.0f}) addOrder(GreedyOrder(start, targets, urgency));

    std::vector<std::vector<Vector3>> routes;
    // Delays for the obstacles' timing: loops of growing radius (the first plan has none).
    std::vector<float> delays{0.0f};
    // Waiting changes nothing about rocks, so delays are added only when obstacles move. The radii
    // run from 0.3 to 1.9; with five orders that makes at most 18 * 5 = 90 plans.
    if (!level.MovingObstaclesList().empty()) {
        for (int i = 0; i <= 16; ++i) delays.push_back(0.3f + 0.1f * static_cast<float>(i));
    }
    // Delay is the outer loop, so all orders are tried without waiting before one of them waits.
    // Swapping the loops would change how many plans a level needs, and with that its difficulty.
    for (float delay : delays) {
        for (const auto& order : orders) {
            std::vector<Vector3> waypoints{start};
            if (delay > 0.0f) {
                const auto loop = DelayLoop(start, delay, rocks);
                if (loop.empty()) continue;
                waypoints.insert(waypoints.end(), loop.begin(), loop.end());
            }
            for (const Target& t : order) AppendLeg(waypoints, waypoints.back(), t.position, rocks, 0);
            routes.push_back(Densify(waypoints));
        }
    }
    return routes;
}

PlayOutcome LevelChecker::Play(const Level& level, const std::vector<Vector3>& route, bool stopAtFirstLoss) {
    SimulationOptions options;
    options.levels = {level};
    // The pools grow with the level, so a crowded one has an object for each swimmer and obstacle.
    options.characterPoolSize = std::max<int>(3, static_cast<int>(level.CharactersList().size()));
    options.obstaclePoolSize = std::max<int>(2, static_cast<int>(level.MovingObstaclesList().size()));
    SimulationScene game(options);
    game.PlayRoute(route);
    PlayOutcome outcome;
    const std::size_t swimmers = game.Level().Characters().size();
    // NaN marks a swimmer not saved yet. What is still NaN at the end counts as lost, in the saved
    // count here and in Check's finding.
    outcome.spare.assign(swimmers, std::numeric_limits<float>::quiet_NaN());
    const double started = game.world.TimeSeconds();
    auto watch = [&] {
        for (std::size_t i = 0; i < swimmers; ++i) {
            const auto* swimmer = game.SwimmerAt(i);
            // The NaN test records a swimmer's first saved moment and leaves it alone afterwards.
            // A wait of 12 seconds with the rescue at 9.5 leaves 2.5 to spare.
            if (swimmer && swimmer->IsSaved() && std::isnan(outcome.spare[i]) && i < level.CharactersList().size()) {
                const double wait = static_cast<double>(level.CharactersList()[i].WaitingPercentage() * level.MaxWaitingDuration());
                outcome.spare[i] = static_cast<float>(wait - (game.world.TimeSeconds() - started));
            }
        }
        if (game.LastEvent("level_result") != nullptr) return true;
        // The assignment is intended: it notes that the run was cut short and returns true to stop
        // it.
        if (stopAtFirstLoss && game.LastEvent("swimmer_drowned") != nullptr) return outcome.cutShort = true;
        return false;
    };
    outcome.finished = game.RunUntil(watch, MAX_RUN_SECONDS);
    if (const auto* result = game.LastEvent("level_result")) {
        outcome.won = result->value("won", false);
        outcome.stars = result->value("stars", 0);
        outcome.coins = result->value("coins", 0);
    } else if (outcome.cutShort) {
        // A run stopped early has no level result to read, so the coins come from the controller's
        // own count.
        outcome.coins = Kestrel::CoveRun::LevelController::CoinsPickedAmount();
    }
    outcome.saved = static_cast<int>(std::count_if(outcome.spare.begin(), outcome.spare.end(), [](float v) { return !std::isnan(v); }));
    return outcome;
}

namespace {

// Orders plans that did not win: more swimmers saved, then more coins.
int Closeness(const PlayOutcome& o) { return (o.won ? 10000 : 0) + o.stars * 1000 + o.saved * 50 + o.coins; }

// The smallest spare time among the saved swimmers; 0 when none was saved, so infinity does not
// reach the figure or the JSON.
float TightestSpare(const PlayOutcome& o) {
    float tightest = std::numeric_limits<float>::infinity();
    for (float s : o.spare) {
        if (!std::isnan(s)) tightest = std::min(tightest, s);
    }
    return std::isfinite(tightest) ? tightest : 0.0f;
}

// Moving boats whose route the player's route comes near enough to meet: the run must be timed
// round them.
int ObstaclesCrossed(const Level& level, const std::vector<Vector3>& route) {
    const Footprints& f = Footprints::Get();
    // The sum of both half diagonals is the farthest apart two boxes can be and still touch,
    // however they are turned.
    const float reach = std::hypot(f.obstacleHalf.x, f.obstacleHalf.y) + std::hypot(f.hullHalf.x, f.hullHalf.y);
    int crossed = 0;
    for (const MovingObstacleSave& o : level.MovingObstaclesList()) {
        bool meets = false;
        // Compares paths only, not times, and stops at the first close point, so an obstacle met
        // twice still counts once.
        for (std::size_t i = 0; !meets && i < route.size(); ++i) {
            const Vector3 p = route[i];
            if (o.type == MovingObstacleType::Circle) {
                meets = std::fabs(FlatDistance(p, o.circlarMovementCenter) - o.circlarMovementRadius) < reach;
            } else {
                meets = FlatDistance(ClosestOnSegment(o.linearMovementStartPosition, o.linearMovementFinishPosition, p), p) < reach;
            }
        }
        crossed += meets ? 1 : 0;
    }
    return crossed;
}

// The figure: how little time the tightest swimmer has left, how hard the winning plan was to
// find, whether the obvious route fails, and the boats to time, with a little for the crowd.
float Figure(const Difficulty& d, int swimmers, bool threeStars) {
    // Without a three-star plan the level gets the top figure, whatever the other parts say.
    if (!threeStars) return 10.0f;
    // 4 seconds or more to spare adds nothing, and 0.5 or less gives the full share.
    const float tight = std::clamp((4.0f - d.tightestSpare) / 3.5f, 0.0f, 1.0f);
    // The logarithm makes early plans weigh more: 1 plan adds 0, 4 plans add 1.8, and the cap of 3
    // is reached at 11.
    const float search = std::min(3.0f, 0.9f * std::log2(static_cast<float>(std::max(1, d.plansNeeded))));
    const float boats = 0.75f * static_cast<float>(std::min(3, d.obstaclesTimed));
    const float crowd = std::min(1.2f, 0.2f * static_cast<float>(std::max(0, swimmers - 1)));
    // With 2.25 seconds to spare, 4 plans, a failing nearest route, 1 obstacle and 3 swimmers,
    // this is 1.25 + 1.8 + 1.5 + 0.75 + 0.4 = 5.7. The full parts add up to 10.45, hence the upper
    // clamp.
    return std::clamp(2.5f * tight + search + (d.nearestWins ? 0.0f : 1.5f) + boats + crowd, 0.0f, 10.0f);
}

}  // namespace

// The names become the keys of difficultyParts in the JSON, and the yes-or-no part is given as 1
// or 0 to fit a list of numbers.
std::vector<std::pair<std::string, double>> Difficulty::Parts() const {
    return {{"tightestSpare", tightestSpare},
            {"plansNeeded", plansNeeded},
            {"nearestWins", nearestWins ? 1.0 : 0.0},
            {"obstaclesTimed", obstaclesTimed}};
}

LevelReport LevelChecker::Check(const Level& level, int index, const PlanListener& listener) {
    LevelReport report;
    report.index = index;
    report.problems = InvariantProblems(level, index);
    // Broken geometry ends the check here, leaving the plan results and the difficulty at their
    // defaults.
    if (!report.problems.empty()) return report;
    report.findings = LevelRules::All(level, index);

    const auto plans = PlanRoutes(level);
    const auto nearest = NearestRoute(level);
    std::optional<PlayOutcome> nearestOutcome;
    PlayOutcome best;
    int bestCloseness = -1;
    for (const auto& route : plans) {
        ++report.plansTried;
        // Until something wins, every plan plays to its end so the best stars are known.
        const PlayOutcome outcome = Play(level, route, report.winnable);
        if (listener) listener(report.plansTried, outcome, RouteLength(route));
        // Exact comparison works because both routes come from the same calculations on the same
        // level; a delayed plan differs by its loop.
        if (route == nearest) nearestOutcome = outcome;
        // A later win with equal stars does not replace the earlier one, so the reported length
        // belongs to the first plan that reached the best result.
        if (outcome.won && outcome.stars > report.bestStars) {
            report.winnable = true;
            report.bestStars = outcome.stars;
            report.routeLength = RouteLength(route);
        }
        // Starting from -1 lets even a plan scoring 0 become the best. A lost run with 3 saved and
        // 4 coins scores 154 and beats one with 2 saved and 9 coins at 109; on a tie the earlier
        // plan stays.
        if (Closeness(outcome) > bestCloseness) {
            bestCloseness = Closeness(outcome);
            best = outcome;
            report.bestRoute = route;
            report.bestRouteWon = outcome.won;
        }
        if (report.bestStars >= 3) break;
    }
    const bool threeStars = report.bestStars >= 3;
    // The search may have stopped before the nearest route had its turn, so it is played now.
    // Without three stars the figure is fixed at 10 and the extra run is not needed.
    if (threeStars && !nearestOutcome) nearestOutcome = Play(level, nearest, true);

    Difficulty& d = report.difficulty;
    d.plansNeeded = report.plansTried;
    d.tightestSpare = TightestSpare(best);
    d.nearestWins = nearestOutcome && nearestOutcome->won && nearestOutcome->stars >= 3;
    d.obstaclesTimed = report.bestRoute.empty() ? 0 : ObstaclesCrossed(level, report.bestRoute);
    d.figure = Figure(d, static_cast<int>(level.CharactersList().size()), threeStars);

    if (!threeStars) {
        Finding f;
        f.rule = "three-stars";
        f.message = Where(index) + ": no plan of " + std::to_string(report.plansTried) + " wins with three stars (best: " +
                    std::to_string(report.bestStars) + (report.bestStars == 1 ? " star" : " stars");
        std::vector<std::string> missed;
        for (std::size_t i = 0; i < best.spare.size(); ++i) {
            // A number here means the swimmer was saved. The index is the swimmer's place in
            // charactersList, for the message and for the finding's items alike.
            if (!std::isnan(best.spare[i])) continue;
            f.items.push_back({"swimmer", static_cast<int>(i)});
            missed.push_back("charactersList[" + std::to_string(i) + "]");
        }
        if (!missed.empty()) {
            f.message += "; the closest plan loses the swimmer";
            f.message += missed.size() > 1 ? "s " : " ";
            for (std::size_t i = 0; i < missed.size(); ++i) f.message += (i ? ", " : "") + missed[i];
        }
        // Closes the bracket opened in the first part of the message, whether or not swimmers were
        // listed.
        f.message += ")";
        report.findings.push_back(std::move(f));
    }
    return report;
}

std::string LevelChecker::ToJson(const LevelReport& report) {
    nlohmann::ordered_json j;
    j["index"] = report.index;
    j["winnable"] = report.winnable;
    j["bestStars"] = report.bestStars;
    j["plansTried"] = report.plansTried;
    j["problems"] = report.problems;
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    for (const Finding& f : report.findings) {
        nlohmann::ordered_json items = nlohmann::ordered_json::array();
        for (const FindingItem& item : f.items) items.push_back({{"kind", item.kind}, {"index", item.index}});
        findings.push_back({{"rule", f.rule}, {"message", f.message}, {"items", items}});
    }
    j["findings"] = findings;
    // Two decimals keep the output short: 1.2368 becomes 1.24.
    auto hundredths = [](double v) { return std::round(v * 100.0) / 100.0; };
    j["difficulty"] = hundredths(static_cast<double>(report.difficulty.figure));
    nlohmann::ordered_json parts = nlohmann::ordered_json::object();
    for (const auto& [name, value] : report.difficulty.Parts()) parts[name] = hundredths(value);
    j["difficultyParts"] = parts;
    nlohmann::ordered_json route = nlohmann::ordered_json::array();
    for (const Vector3& p : report.bestRoute) {
        // A point becomes an array of x and z; the height is left out.
        route.push_back({hundredths(static_cast<double>(p.x)), hundredths(static_cast<double>(p.z))});
    }
    j["bestRoute"] = route;
    j["bestRouteWon"] = report.bestRouteWon;
    return j.dump();
}

void LevelChecker::ShowAsFirstSeen(SimulationScene& game, const Level& level) {
    // Coins pop in one after another after the level loads; the player first sees them all.
    const auto coins = std::count_if(level.ItemsList().begin(), level.ItemsList().end(),
                                     [](const Kestrel::ItemSave& i) { return i.Type() == Kestrel::Item::Coin; });
    // The wait grows with the number of coins: 8 coins give 0.05 * 8 + 0.1 = 0.5 seconds.
    game.Run(0.05f * static_cast<float>(coins) + 0.1f);
}

// Draws the level from a fresh simulation that is given no route, after the coins have had time to
// appear. The picture is 540 by 960 for any level, and the result is that of the screenshot call.
bool LevelChecker::Render(const Level& level, const std::filesystem::path& out) {
    SimulationOptions options;
    options.levels = {level};
    options.characterPoolSize = std::max<int>(3, static_cast<int>(level.CharactersList().size()));
    options.obstaclePoolSize = std::max<int>(2, static_cast<int>(level.MovingObstaclesList().size()));
    SimulationScene game(options);
    ShowAsFirstSeen(game, level);
    return Platform::Render::OffscreenRenderer::Screenshot(game.world, 540, 960, out);
}

}  // namespace App
