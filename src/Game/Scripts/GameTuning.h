// The gameplay's tuning in one place: speeds, timings and sizes of the boat, the swimmers, the
// coins, the obstacles and the touch handling, each with its unit and why it has its value.
// Lengths are world units on the sea plane (the camera shows 19.2 units top to bottom), times
// are seconds of scaled game time unless said otherwise. The scene's templates and the
// behaviours read them from here; a level's own numbers (waiting time, obstacle speeds) are
// data of the levels file.
#pragma once

#include "Platform/Engine/Math.h"

namespace Kestrel::CoveRun::GameTuning {

using Platform::Engine::Vector2;
using Platform::Engine::Vector3;

// ---- Movement ---------------------------------------------------------------------------------
// Share of the remaining way and turn that the boat (and an obstacle its turn) takes per physics
// step of 0.02 s: a follow that eases into the drawn route without overshooting its corners.
inline constexpr float FOLLOW_FACTOR = 0.3f;
// Route speed of every boat skin before the follow factor (world units per second): all skins
// sail alike, so that a skin never changes which levels can be won.
inline constexpr float BOAT_MOVEMENT_SPEED = 15.0f;
// A nudge that keeps the dynamic hull awake in the physics engine (newtons): a sleeping body
// would miss the trigger contacts of a swimmer or coin that it rests against.
inline constexpr Vector3 KEEP_AWAKE_FORCE{0.01f, 0.01f, 0.01f};
inline constexpr float HULL_MASS = 1.0f;  // kilograms: with the drag below, forces read as accelerations
inline constexpr float HULL_DRAG = 1.0f;  // per second: a sinking hull drifts to a stop within a second or two

// ---- Timings ----------------------------------------------------------------------------------
// From the level's end to the result page: long enough to see the last swimmer saved (or the
// boat go down) before the page covers the sea.
inline constexpr float RESULT_DELAY = 0.5f;
// Between the short buzzes while a finger draws: one per frame at 50 fps, a steady purr rather
// than a buzz on every touch event.
inline constexpr float VIBRATION_INTERVAL = 0.02f;
// Between the pop-ins of consecutive coins of a level: the coins ripple in one after another.
inline constexpr float COIN_APPEAR_INTERVAL = 0.05f;
// A picked coin stays this long to play its pick-up before it is switched off (its animation
// lasts 0.5 s; the sparkle around it a little longer).
inline constexpr float COIN_HIDE_DELAY = 1.1f;
// An obstacle's wake stays hidden this long after a looped straight route jumps back, so the
// jump shows no streak across the sea.
inline constexpr float OBSTACLE_EFFECT_HIDE_SECONDS = 0.2f;
// One-shot effects return to their pool after these (they last a little less).
inline constexpr float COIN_SPARKLE_SECONDS = 1.0f;
inline constexpr float SPLASH_SECONDS = 1.2f;

// ---- Sizes (world units) ------------------------------------------------------------------------
// The start point is large enough for a thumb at the camera's 19.2-unit-high view.
inline constexpr float START_POINT_TOUCH_RADIUS = 0.9f;
inline constexpr Vector2 START_POINT_SPRITE_SIZE{1.8f, 1.8f};
// A swimmer is saved when the hull's box meets this circle: a little wider than the drawn ring,
// so a route that visibly touches the ring saves.
inline constexpr float SWIMMER_RADIUS = 0.55f;
inline constexpr float COIN_RADIUS = 0.35f;
inline constexpr Vector3 ROCK_SIZE{0.9f, 0.8f, 0.9f};
inline constexpr Vector3 OBSTACLE_SIZE{0.7f, 0.6f, 1.5f};
// The hull: a little narrower than the drawn boat, so that a graze that looks clear is clear.
inline constexpr Vector3 HULL_SIZE{0.7f, 0.6f, 1.3f};
// The boat answers a press around its resting place (it only counts on the start point).
inline constexpr float BOAT_TOUCH_RADIUS = 0.8f;
// Spacing of an obstacle's route points: small enough that circles look round.
inline constexpr float OBSTACLE_PATH_POINTS_OFFSET = 0.5f;
// A sea that reaches well past every edge of the view; its top face is at height 0.
inline constexpr Vector3 GROUND_SIZE{400.0f, 1.0f, 400.0f};
// The drawn route: a vertex every 0.1 units keeps curves smooth at little cost.
inline constexpr float TRAIL_MIN_VERTEX_DISTANCE = 0.1f;
inline constexpr float TRAIL_WIDTH = 0.35f;
inline constexpr float OBSTACLE_ROUTE_WIDTH = 0.12f;
// The timer bar floats this far north of its swimmer, clear of the ring.
inline constexpr float TIMER_OFFSET_Z = 0.95f;
// Rays from the camera through the pointer reach the sea from any camera height.
inline constexpr float RAYCAST_DISTANCE = 1000.0f;

}  // namespace Kestrel::CoveRun::GameTuning
