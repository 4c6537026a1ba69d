#include "App/FrameStats.h"

#include <gtest/gtest.h>

#include <limits>

namespace App {
namespace {

TEST(FrameStats, BucketsQuantilesAndSlowFrames) {
    FrameStats stats;
    for (int i = 0; i < 98; ++i) stats.Add(16.0);
    stats.Add(30.0);
    stats.Add(120.0);
    EXPECT_EQ(stats.Count(), 100);
    EXPECT_DOUBLE_EQ(stats.MaxMs(), 120.0);
    EXPECT_NEAR(stats.MeanMs(), (98 * 16.0 + 150.0) / 100, 1e-9);
    EXPECT_DOUBLE_EQ(stats.QuantileMs(0.5), 16.7);    // the bound of the bucket holding the median
    EXPECT_DOUBLE_EQ(stats.QuantileMs(0.99), 33.4);   // the 99th frame of 100 is the 30 ms one
    EXPECT_DOUBLE_EQ(stats.QuantileMs(1.0), 120.0);   // the open last bucket reports the worst frame
    EXPECT_EQ(stats.Over(25), 2);
    EXPECT_EQ(stats.Over(100), 1);

    const nlohmann::ordered_json j = stats.ToJson();
    EXPECT_EQ(j["buckets"]["<=16.7"], 98);
    EXPECT_EQ(j["buckets"]["<=33.4"], 1);
    EXPECT_EQ(j["buckets"][">100"], 1);
    EXPECT_EQ(j["over_25_ms"], 2);
}

TEST(FrameStats, EmptyAndNonsenseTimes) {
    FrameStats stats;
    EXPECT_EQ(stats.QuantileMs(0.99), 0.0);
    EXPECT_EQ(stats.MeanMs(), 0.0);
    // A clock that stepped backwards, or no reading at all, counts as an instant frame.
    stats.Add(-5.0);
    stats.Add(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(stats.Count(), 2);
    EXPECT_EQ(stats.ToJson()["buckets"]["<=4"], 2);
    EXPECT_EQ(stats.MaxMs(), 0.0);
}

TEST(FrameStats, ResidentMemoryIsRead) { EXPECT_GT(ResidentKilobytes(), 0); }

}  // namespace
}  // namespace App
