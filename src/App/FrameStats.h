// Frame times of a run, in milliseconds, kept as a fixed histogram (no allocation per frame) so
// a long play can report how smooth it was: the bucket counts, the mean, the 99th percentile
// and the worst frame.
#pragma once

#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace App {

class FrameStats {
public:
    // Upper bounds of the buckets, ms; the last bucket takes everything slower.
    static constexpr std::array<double, 9> BOUNDS_MS{4, 8, 12, 16.7, 20, 25, 33.4, 50, 100};

    void Add(double milliseconds);
    std::int64_t Count() const { return count_; }
    double MaxMs() const { return max_; }
    double MeanMs() const { return count_ ? total_ / static_cast<double>(count_) : 0.0; }
    std::int64_t Over(double milliseconds) const;  // frames slower than this bound (a bucket bound)
    // The upper bound of the bucket that holds the q-th quantile (0..1); the worst frame for the
    // last bucket.
    double QuantileMs(double q) const;
    // {"frames":..,"mean_ms":..,"p99_ms":..,"max_ms":..,"buckets":{"<=4":n,...,">100":n}}
    nlohmann::ordered_json ToJson() const;

private:
    std::array<std::int64_t, BOUNDS_MS.size() + 1> buckets_{};
    std::int64_t count_ = 0;
    double total_ = 0, max_ = 0;
};

// Resident memory of this process, kB (0 where /proc cannot tell).
long ResidentKilobytes();

}  // namespace App
