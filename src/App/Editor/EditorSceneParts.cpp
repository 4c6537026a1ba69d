// The small helpers the editor's scene files share (see EditorSceneParts.h).
#include "App/Editor/EditorSceneParts.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "Game/Scripts/LevelsSystem/EditorSceneScripts/CharacterSavableItem.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/MovingObstacleSavableItem.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/SavableItem.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/StartPointSave.h"

namespace App::Editor {

using Kestrel::CharacterSavableItem;
using Kestrel::Item;
using Kestrel::MovingObstacleSavableItem;
using Kestrel::SavableItem;
using Kestrel::CoveRun::MovingObstacleSave;
using Kestrel::CoveRun::MovingObstacleType;
using Kestrel::CoveRun::StartPointSave;

namespace Parts {

// Distance in the plane of the sea: y is ignored, so objects at different heights compare as if
// level. Given a step and a zero vector, it returns the step's length, which is how DragTo uses
// it.
float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Limits x and z separately, so a point past a corner lands on that corner. The height is always
// set to zero.
Vector3 ClampToSea(Vector3 p) {
    return {std::clamp(p.x, -EditorScene::SEA_LIMIT_X, EditorScene::SEA_LIMIT_X), 0.0f,
            std::clamp(p.z, -EditorScene::SEA_LIMIT_Z, EditorScene::SEA_LIMIT_Z)};
}

// The edges count as inside, so a point that ClampToSea has brought to the edge passes this test.
bool InsideSea(Vector3 p) { return std::fabs(p.x) <= EditorScene::SEA_LIMIT_X && std::fabs(p.z) <= EditorScene::SEA_LIMIT_Z; }

// Seconds on the steady clock, which never jumps back when the system time is changed. Its zero
// point is arbitrary, so only the difference between two readings means anything.
double WallSeconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

std::string Fixed(float v, int digits) {
    char buffer[32];
    // Rounds to the given number of decimals (1.256 with 2 gives "1.26"). A text longer than 31
    // characters is cut to fit the buffer.
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, static_cast<double>(v));
    return buffer;
}

// Rounds to the nearest whole percent, halves away from zero: 0.125 gives 12.5 and so "13%".
std::string Percent(float share) { return std::to_string(static_cast<int>(std::lround(share * 100.0f))) + "%"; }

const char* ToolName(Tool tool) {
    switch (tool) {
        case Tool::Select: return "Select";
        case Tool::StartPoint: return "Start";
        case Tool::Swimmer: return "Swimmer";
        case Tool::Coin: return "Coin";
        case Tool::Rock: return "Rock";
        case Tool::Obstacle: return "Obstacle";
    }
    return "";
}

// Inverting a straight route swaps its ends. On a circle the first point is the rim at +x in both
// directions, and the second only gives the heading: with radius 2 about the origin the pair is
// (2, 0, 0) and (1.8, 0, -0.8), or z = +0.8 when inverted.
std::pair<Vector3, Vector3> ObstacleRest(const MovingObstacleSave& s) {
    if (s.type == MovingObstacleType::Linear) {
        const Vector3 a = s.inverseDirection ? s.linearMovementFinishPosition : s.linearMovementStartPosition;
        const Vector3 b = s.inverseDirection ? s.linearMovementStartPosition : s.linearMovementFinishPosition;
        return {a, b};
    }
    const Vector3 c = s.circlarMovementCenter;
    const float r = s.circlarMovementRadius;
    const Vector3 first = c + Vector3{r, 0.0f, 0.0f};
    // The route runs towards decreasing angle (or the other way when inverted).
    const Vector3 towards = c + Vector3{r * 0.9f, 0.0f, (s.inverseDirection ? 1.0f : -1.0f) * r * 0.4f};
    return {first, towards};
}

// The 48 points lie 7.5 degrees apart and the last is at 352.5 degrees. The first is not repeated,
// so whoever draws the ring has to close it.
std::vector<Vector3> DiskPoints(Vector3 centre, float radius) {
    std::vector<Vector3> points;
    for (int i = 0; i < CIRCLE_SEGMENTS; ++i) {
        const float a = static_cast<float>(i) / CIRCLE_SEGMENTS * 6.2831853f;
        points.push_back(centre + Vector3{std::cos(a), 0.0f, std::sin(a)} * radius);
    }
    return points;
}

// A circle is given as its rim, not its centre, so MoveSelectionBy keeps the whole circle on the
// sea.
std::vector<Vector3> RoutePoints(const MovingObstacleSave& s) {
    if (s.type == MovingObstacleType::Linear) return {s.linearMovementStartPosition, s.linearMovementFinishPosition};
    return DiskPoints(s.circlarMovementCenter, s.circlarMovementRadius);
}

float PickRadius(const GameObject* go) {
    if (go->GetComponent<StartPointSave>()) return START_PICK;
    if (go->GetComponent<CharacterSavableItem>()) return SWIMMER_PICK;
    if (go->GetComponent<MovingObstacleSavableItem>()) return OBSTACLE_PICK;
    if (const auto* item = go->GetComponent<SavableItem>()) {
        const auto* pose = go->GetComponent<EditorPose>();
        const float s = pose ? std::max(std::fabs(pose->scale.x), std::fabs(pose->scale.z)) : 1.0f;
        // A larger item is easier to hit, and a small one never drops below half its normal
        // radius: a rock at scale 2 gets 1.3, one at scale 0.3 gets 0.325.
        return (item->Item() == Item::Rock ? ROCK_PICK : COIN_PICK) * std::max(s, 0.5f);
    }
    return 0.5f;
}

// Both the straight and the circular points move, whichever route is in use, so they keep their
// places relative to each other. The radius is a length and stays.
void MoveObstacle(MovingObstacleSave& s, Vector3 by) {
    s.linearMovementStartPosition = s.linearMovementStartPosition + by;
    s.linearMovementFinishPosition = s.linearMovementFinishPosition + by;
    s.circlarMovementCenter = s.circlarMovementCenter + by;
}

}  // namespace Parts

}  // namespace App::Editor
