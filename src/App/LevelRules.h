// The content rules of a level, beyond what the loader refuses: no moving boat's route runs
// through a rock or over a swimmer or a coin, and nothing the player must reach or avoid lies
// under the interface that covers the sea while the level is shown. Sizes come from the game's
// own object templates and the covered areas from its real pages, laid out at each viewport
// the game can get, so both follow changes to the art and the layout.
#pragma once

#include <string>
#include <vector>

#include "Game/Scripts/LevelsSystem/Level.h"
#include "Platform/Engine/Math.h"

namespace App {

using Platform::Engine::Vector2;
using Platform::Engine::Vector3;

// One level item a finding points at: "start", "swimmer", "coin", "rock" or "obstacle", and
// its 0-based position among the items of that kind in the loaded level.
struct FindingItem {
    std::string kind;
    int index = 0;
    bool operator==(const FindingItem&) const = default;
};

struct Finding {
    std::string rule;     // "obstacle-route", "ui-cover", "three-stars"
    std::string message;  // names the level and the items
    std::vector<FindingItem> items;
};

// How much room each kind takes on the sea, read from the object templates.
struct Footprints {
    float swimmerRadius = 0;      // the swimmer's trigger
    float swimmerZoneRadius = 0;  // the zone drawn round it before a run
    Vector3 timerOffset{};        // the timer bar's centre from the swimmer
    Vector2 timerHalf{};          // the bar's half size on the sea
    float coinRadius = 0;
    Vector2 rockHalf{};           // at scale 1
    Vector2 obstacleHalf{};       // x across its heading, y along it
    Vector2 hullHalf{};           // the player's boat
    float startRadius = 0;        // the start point's marker

    // Read once per process from the registered templates.
    static const Footprints& Get();
};

// A part of the screen the interface covers, as the sea it hides (world x-z box).
struct CoveredArea {
    std::string element;  // the UI object's name, e.g. "SoundButton"
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
};

struct CoverLayout {
    std::string viewport;  // "540x960", ...
    std::vector<CoveredArea> areas;
};

class LevelRules {
public:
    // Viewports the interface is laid out at: the reference 540x960 and the widest and
    // narrowest pictures the window's letterbox can give.
    static std::vector<Vector2> Viewports();
    // The areas the menu, the heads-up display, the game page's buttons and the banner cover,
    // measured once per process by building the real pages at each viewport.
    static const std::vector<CoverLayout>& Layouts();
    static CoverLayout MeasureCover(Vector2 viewport);

    // How far `p` lies outside what the moving boat sweeps along its route (negative inside).
    static float RouteClearance(const Kestrel::CoveRun::MovingObstacleSave& obstacle, Vector3 p);
    // Moving boats whose swept route touches a rock, a swimmer or a coin.
    static std::vector<Finding> ObstacleRoutes(const Kestrel::CoveRun::Level& level, int index);
    // Items (and obstacle routes) under the interface, at any of the viewports.
    static std::vector<Finding> UiCover(const Kestrel::CoveRun::Level& level, int index,
                                        const std::vector<CoverLayout>& layouts = Layouts());
    static std::vector<Finding> All(const Kestrel::CoveRun::Level& level, int index);

    // "level 5 (index 4)", as every message starts.
    static std::string Where(int index);
};

}  // namespace App
