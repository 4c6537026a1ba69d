// The game's random numbers: one seeded generator, so a headless run with --seed repeats
// exactly. Not for secrets (the hub plug-in uses the operating system's generator for those).
#pragma once

#include <cstdint>

namespace Platform::Engine {

class Random {
public:
    static void Seed(std::uint64_t seed);
    // In [0, 1).
    static float Value();
    // In [min, max) for floats; [min, max) for integers (min when max <= min).
    static float Range(float min, float max);
    static int Range(int min, int max);
};

}  // namespace Platform::Engine
