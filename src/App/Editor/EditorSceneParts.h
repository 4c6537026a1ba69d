// What the files of the editor's scene share (EditorScene.cpp, EditorInterface.cpp,
// EditorTools.cpp, EditorView.cpp, EditorSelection.cpp, EditorHistory.cpp, EditorFile.cpp): the pose component,
// the view's geometry, colours, and small helpers about objects on the sea. Not for use outside
// the editor.
#pragma once

#include <string>
#include <vector>

#include "App/Editor/EditorScene.h"
#include "Game/Scripts/LevelsSystem/MovingObstacleSave.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"

namespace App::Editor::Parts {

using Platform::Engine::Color;
using Platform::Engine::GameObject;
using Platform::Engine::Vector3;

// Where the editor keeps the rotation and scale it shows, so a saved value is exactly the one
// set (a rotation read back through a quaternion drifts in the last digits).
class EditorPose : public Platform::Engine::Component {
public:
    Vector3 euler;
    Vector3 scale = Vector3::One();
    std::string TypeName() const override { return "App::Editor::EditorPose"; }
};

// Pick radii, world units.
inline constexpr float START_PICK = 0.85f;
inline constexpr float SWIMMER_PICK = 0.65f;
inline constexpr float COIN_PICK = 0.5f;
inline constexpr float ROCK_PICK = 0.65f;
inline constexpr float OBSTACLE_PICK = 0.8f;
inline constexpr float HANDLE_PICK = 0.45f;
inline constexpr float MIN_ROUTE = 0.5f;  // a new or dragged route is never shorter than this, world units
inline constexpr int CIRCLE_SEGMENTS = 48;
inline constexpr std::size_t MAX_HISTORY = 200;
// Without the grid, positions are kept to this step (world units) so saved numbers stay short.
inline constexpr float FINE_STEP = 0.01f;

// The game's camera shows 9.6 world units above and below the centre on a 9:16 screen; the
// editor's panels take the top 12 % and the bottom 21 % of its own screen.
inline constexpr float GAME_HALF_HEIGHT = 9.6f;
inline constexpr float GAME_HALF_WIDTH = 9.6f * 9.0f / 16.0f;
inline constexpr float TOP_SHARE = 0.12f;
inline constexpr float BOTTOM_SHARE = 0.21f;
inline constexpr float VIEW_HALF_HEIGHT = GAME_HALF_HEIGHT / (1.0f - TOP_SHARE - BOTTOM_SHARE);
inline constexpr float VIEW_CENTRE_Z = ((TOP_SHARE + (1.0f - TOP_SHARE - BOTTOM_SHARE) * 0.5f) - 0.5f) * 2.0f * VIEW_HALF_HEIGHT;
// Zoom limits, as a share of the whole-sea view: close enough to place coins on a 0.25 grid,
// far enough to see the sea's surroundings.
inline constexpr float MIN_ZOOM = 0.5f;
inline constexpr float MAX_ZOOM = 4.0f;

inline const Color PANEL{0.03f, 0.13f, 0.25f, 0.82f};
inline const Color BUTTON{0.13f, 0.42f, 0.7f, 1.0f};
inline const Color BUTTON_ON{0.98f, 0.62f, 0.16f, 1.0f};
inline const Color GOOD{0.3f, 0.85f, 0.45f, 1.0f};
inline const Color BAD{0.95f, 0.33f, 0.3f, 1.0f};
inline const Color BUSY{0.98f, 0.78f, 0.3f, 1.0f};
inline const Color ROUTE{1.0f, 1.0f, 1.0f, 0.8f};
inline const Color ROUTE_SELECTED{1.0f, 0.75f, 0.3f, 0.95f};
inline const Color HANDLE_A{1.0f, 0.55f, 0.15f, 1.0f};
inline const Color HANDLE_B{0.98f, 0.85f, 0.25f, 1.0f};
inline const Color HANDLE_MID{1.0f, 1.0f, 1.0f, 0.95f};
inline const Color SELECTION{1.0f, 0.85f, 0.3f, 0.95f};
inline const Color MARKER{1.0f, 0.22f, 0.2f, 1.0f};
inline const Color MARKER_TEXT{1.0f, 0.88f, 0.85f, 1.0f};  // readable on the sea

float Flat(Vector3 a, Vector3 b);
Vector3 ClampToSea(Vector3 p);
bool InsideSea(Vector3 p);
double WallSeconds();
std::string Fixed(float v, int digits);
std::string Percent(float share);
const char* ToolName(Tool tool);

// Where an obstacle sits before its run, and the point it first heads for.
std::pair<Vector3, Vector3> ObstacleRest(const Kestrel::CoveRun::MovingObstacleSave& s);
std::vector<Vector3> RoutePoints(const Kestrel::CoveRun::MovingObstacleSave& s);
std::vector<Vector3> DiskPoints(Vector3 centre, float radius);
float PickRadius(const GameObject* go);
// Every point of an obstacle's route moved by `by` (its ends and its circle's centre).
void MoveObstacle(Kestrel::CoveRun::MovingObstacleSave& s, Vector3 by);

}  // namespace App::Editor::Parts
