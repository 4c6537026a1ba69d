// Runs frames of a world (1/60 s of game time each, real time passing between them) until a
// condition holds or a real-time limit passes. Network tests wait this way: the game's frame
// loop is what drives the transfers.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "Platform/Engine/World.h"

namespace WebTest {

inline bool PumpUntil(Platform::Engine::World& world, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(15000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        world.Frame(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void PumpFor(Platform::Engine::World& world, std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    PumpUntil(world, [&] { return std::chrono::steady_clock::now() >= until; }, duration + std::chrono::milliseconds(1000));
}

}  // namespace WebTest
