// The physics layers and tags of the game's objects. Templates, the scene and the level
// controller's masks all read them from here so they cannot drift apart.
//
//   layer        index  what carries it                          who casts against it
//   "Touch"        8    the sea's ground collider (tag "Ground")   the finger while drawing
//   "Boat"         9    the boat's touch target at its start       a press that may start a drag
//   "StartPoint"  10    the start point marker                     a press that may start a drag
//   "Hull"        11    the hull's trigger volume                  nobody (it only meets triggers)
//   "LevelItems"  12    swimmers, coins, rocks, moving obstacles   nobody (the hull meets them)
#pragma once

#include "Platform/Physics/LayerMask.h"

namespace Kestrel::CoveRun::GameLayers {

// Layer indices; 0..5 belong to the engine.
inline constexpr int TOUCH = 8;
inline constexpr int BOAT = 9;
inline constexpr int START_POINT = 10;
inline constexpr int HULL = 11;
inline constexpr int LEVEL_ITEMS = 12;

inline constexpr const char* TOUCH_NAME = "Touch";
inline constexpr const char* BOAT_NAME = "Boat";
inline constexpr const char* START_POINT_NAME = "StartPoint";
inline constexpr const char* HULL_NAME = "Hull";
inline constexpr const char* LEVEL_ITEMS_NAME = "LevelItems";

// Tags the gameplay code compares against.
inline constexpr const char* GROUND_TAG = "Ground";
inline constexpr const char* CHARACTER_TAG = "Character";
inline constexpr const char* OBSTACLE_TAG = "Obstacle";
inline constexpr const char* COIN_TAG = "Coin";
inline constexpr const char* BOAT_TAG = "Boat";

// The masks the level controller's touchLayer, boatLayer and startPointLayer get.
inline constexpr int TouchMask() { return Platform::Physics::LayerMask::Bit(TOUCH); }
inline constexpr int BoatMask() { return Platform::Physics::LayerMask::Bit(BOAT); }
inline constexpr int StartPointMask() { return Platform::Physics::LayerMask::Bit(START_POINT); }

// Names the game's layers. Safe to call more than once; call before building the scene.
inline void RegisterLayerNames() {
    using Platform::Physics::LayerMask;
    LayerMask::SetLayerName(TOUCH, TOUCH_NAME);
    LayerMask::SetLayerName(BOAT, BOAT_NAME);
    LayerMask::SetLayerName(START_POINT, START_POINT_NAME);
    LayerMask::SetLayerName(HULL, HULL_NAME);
    LayerMask::SetLayerName(LEVEL_ITEMS, LEVEL_ITEMS_NAME);
}

}  // namespace Kestrel::CoveRun::GameLayers
