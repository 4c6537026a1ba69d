// Candidate levels for a designer to curate: layouts drawn from a seed and a few parameters,
// each kept only when it passes the content rules and the checker wins it with three stars at
// about the difficulty asked for.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "App/LevelChecker.h"
#include "Game/Scripts/LevelsSystem/Level.h"

namespace App {

struct GeneratorParams {
    unsigned seed = 1;
    int count = 1;          // levels wanted
    int swimmers = 2;
    int rocks = 0;
    int coins = 3;
    int linear = 0;         // moving boats on a straight route
    int circles = 0;        // moving boats on a circle
    float difficulty = -1;  // the figure wanted; below 0: any
    float tolerance = 0.75f;
    int tries = 300;        // layouts drawn per level wanted, at most
};

struct GeneratedLevel {
    Kestrel::CoveRun::Level level;
    LevelReport report;
};

struct GenerateResult {
    std::vector<GeneratedLevel> levels;
    std::string error;   // why nothing was made; empty on success
    int tried = 0;       // layouts drawn
    int crowded = 0, brokeRules = 0, notWon = 0, offTarget = 0;  // why layouts were dropped
    float closest = -1;  // the difficulty of the passing layout nearest the target, when none hit it
    bool Ok() const { return error.empty(); }
};

class LevelGenerator {
public:
    // Swimmers the game's pool holds, and moving boats.
    static constexpr int MAX_SWIMMERS = 8;
    static constexpr int MAX_OBSTACLES = 4;
    static constexpr int MAX_ITEMS = 22;  // swimmers, coins and rocks together

    // Why these parameters cannot work (empty when they may).
    static std::string Refusal(const GeneratorParams& params);

    // One layout drawn from `seed`; it may break rules (the caller checks).
    static Kestrel::CoveRun::Level Draw(const GeneratorParams& params, unsigned seed);

    using Progress = std::function<void(int tried, int kept)>;
    static GenerateResult Generate(const GeneratorParams& params, const Progress& progress = {});
};

}  // namespace App
