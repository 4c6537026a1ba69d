/*
 * Sorts frame times into buckets and keeps a running count, total and maximum. The queries work
 * from those figures alone, so Over and QuantileMs are only as fine as the bucket bounds. A
 * separate function reads the process's memory use from /proc.
 */
#include "App/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace App {

namespace {

std::string BoundText(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", ms);
    return text;
}

}  // namespace

void FrameStats::Add(double milliseconds) {
    double ms = milliseconds;
    if (!(ms >= 0)) ms = 0;  // a clock that went backwards, or NaN
    // Finds the first bound not below the time, so 16.7 lands in bucket 3, 17 in bucket 4, and 120
    // past the end in the last one.
    const auto at = std::lower_bound(BOUNDS_MS.begin(), BOUNDS_MS.end(), ms);
    ++buckets_[static_cast<std::size_t>(at - BOUNDS_MS.begin())];
    ++count_;
    total_ += ms;
    max_ = std::max(max_, ms);
}

std::int64_t FrameStats::Over(double milliseconds) const {
    const double ms = milliseconds;
    std::int64_t n = 0;
    for (std::size_t i = 0; i < buckets_.size(); ++i) {
        // A bucket's lower edge is the bound before it, so Over(25) adds buckets 6 to 9. Bucket 0
        // has no such edge and is never counted.
        if (i > 0 && BOUNDS_MS[i - 1] >= ms) n += buckets_[i];
    }
    return n;
}

double FrameStats::QuantileMs(double q) const {
    if (count_ == 0) return 0;
    // Rank counted from 1: for 100 frames and q = 0.99, 98.01 is cut to 98, giving the 99th
    // fastest.
    const auto wanted = static_cast<std::int64_t>(q * static_cast<double>(count_ - 1)) + 1;
    std::int64_t seen = 0;
    for (std::size_t i = 0; i < BOUNDS_MS.size(); ++i) {
        seen += buckets_[i];
        // Capped by the worst frame: if all took 10 ms, the answer is 10, not the bound 12.
        if (seen >= wanted) return std::min(BOUNDS_MS[i], max_);
    }
    return max_;
}

nlohmann::ordered_json FrameStats::ToJson() const {
    nlohmann::ordered_json buckets = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < BOUNDS_MS.size(); ++i) buckets["<=" + BoundText(BOUNDS_MS[i])] = buckets_[i];
    buckets[">" + BoundText(BOUNDS_MS.back())] = buckets_.back();
    auto round2 = [](double v) { return static_cast<double>(std::llround(v * 100)) / 100; };
    return {{"frames", count_}, {"mean_ms", round2(MeanMs())}, {"p99_ms", round2(QuantileMs(0.99))},
            {"max_ms", round2(max_)}, {"over_25_ms", Over(25)}, {"buckets", buckets}};
}

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind from position 0 tests only the line's start; strtol skips the padding and stops at
        // the unit.
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

}  // namespace App
