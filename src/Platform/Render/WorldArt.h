// The procedural art of the sea's objects, by art name. Each piece is drawn in world units
// around the origin with its bow (forward) towards local -y; the render system places it with
// the batch's transform (position, heading, pixels per unit), so art never deals with pixels.
//
//   Boat, Hull     the player's boat: six designs, one per palette skin (the colour picks the
//                  nearest skin), with a wake while it sails; the store draws the same art
//   ObstacleBoat   the boats that sail to and fro
//   Swimmer        a swimmer waving for help (bubbles while drowning)
//   Ring           the life ring around a swimmer
//   ZoneIndicator  the swimmer's pick-up zone on the water
//   Coin           a gold coin with a sweeping shine
//   Rock           a rock with foam at the waterline
//   StartPoint     the start marker, glowing
//   FaultMarker    the pulsing red ring around what lost the level
// Particles: Splash, Wake, CoinSparkle. Unknown names draw a soft placeholder disc.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Engine/Math.h"
#include "Platform/Render/ArtPose.h"
#include "Platform/Render/ParticleSystem.h"

namespace Platform::Render {

class Palette;
class ShapeBatch;

class WorldArt {
public:
    struct Context {
        Context(ShapeBatch& b, const Palette& p) : batch(b), palette(p) {}
        ShapeBatch& batch;
        const Palette& palette;
        Engine::Color tint = Engine::Color::White();  // the renderer's colour
        Engine::Vector2 box{1, 1};  // footprint in world units: width (x), length (forward)
        ArtPose pose;
        double seconds = 0;   // game time
        float phase = 0;      // 0..1, per object
        bool moving = false;  // under way (draws a wake)
        float wakeLength = 1.7f;  // of a wake, in boat lengths (previews show a shorter one)
    };

    // What sits on the water under solid models (wakes, ripples, foam, shadows).
    static void DrawUnderlay(const std::string& art, const Context& ctx);
    // The piece itself. False for a name the library does not know (a placeholder is drawn).
    static bool Draw(const std::string& art, const Context& ctx);
    static bool Known(const std::string& art);
    // Order among solid models: rocks lowest, then coins and swimmers, obstacles, the boat.
    static int Depth(const std::string& art);

    // One particle, in world units around the particle's place (the caller translates).
    static void DrawParticle(const std::string& art, ShapeBatch& batch, const Palette& palette,
                             const ParticleSystem::Particle& particle, Engine::Color tint);
    // Particles that lie on the water under the models (foam), rather than over them.
    static bool IsUnderlayParticle(const std::string& art) { return art == "Wake"; }
};

}  // namespace Platform::Render
