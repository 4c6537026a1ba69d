// The object templates of the gameplay, as the editor's prefabs would hold them: every pooled
// level object, the effects and the boat skins, each with its colliders, tags, layers, bodies,
// animators, renderers and references, so that Awake finds everything in place.
#pragma once

#include "Platform/TemplateCore/StoreController.h"

namespace App {

// Template names (also the pool names the level controller looks up).
inline constexpr const char* START_POINT_TEMPLATE = "StartPoint";
inline constexpr const char* CHARACTER_TEMPLATE = "Character";
inline constexpr const char* PATH_TRAIL_TEMPLATE = "PathTrail";
inline constexpr const char* MOVING_OBSTACLE_TEMPLATE = "MovingObstacle";
inline constexpr const char* MOVING_OBSTACLE_PATH_RENDERER_TEMPLATE = "MovingObstaclePathRenderer";
inline constexpr const char* COIN_PICK_UP_PARTICLE_TEMPLATE = "CoinPickUpParticle";
inline constexpr const char* COIN_TEMPLATE = "Coin";
inline constexpr const char* ROCK_TEMPLATE = "Rock";
inline constexpr const char* GROUND_TEMPLATE = "Ground";
// Boat skins: the products of the skins store's Boats tab.
inline constexpr const char* BOAT_TEMPLATE = "Boat";
inline constexpr const char* BOAT_RED_TEMPLATE = "BoatRed";
inline constexpr const char* BOAT_YELLOW_TEMPLATE = "BoatYellow";
inline constexpr const char* BOAT_LAGOON_TEMPLATE = "BoatLagoon";
inline constexpr const char* BOAT_MIDNIGHT_TEMPLATE = "BoatMidnight";
inline constexpr const char* BOAT_BERRY_TEMPLATE = "BoatBerry";

// Registers every template above with Platform::Engine::ObjectTemplates, and names the game's
// physics layers. Safe to call again (the templates are replaced by equal ones).
void RegisterGameTemplates();

// The skins store's Boats tab: the three boat skins, the first free and selected by default.
Platform::TemplateCore::StoreTabData BoatsTab();

}  // namespace App
