/*
 * Draws every value from one shared generator, so the same seed followed by the same order of
 * calls gives the same results.
 */
#include "Platform/Engine/Random.h"

#include <random>

namespace Platform::Engine {

namespace {
std::mt19937_64& Generator() {
    static std::mt19937_64 generator(0x5EEDC0FEu);
    return generator;
}
}  // namespace

void Random::Seed(std::uint64_t seed) { Generator().seed(seed); }

float Random::Value() {
    // 24 random bits give every float in [0, 1) on an even grid.
    return static_cast<float>(Generator()() >> 40) / 16777216.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first because max - min can overflow int: -2000000000 to 2000000000 spans
    // 4000000000.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(Generator()() % span));
}

}  // namespace Platform::Engine
