// The devserver's seeded random faults, as the soak uses them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "devserver/FaultPlan.h"

namespace {

using Devserver::Fault;
using Devserver::FaultPlan;

// Draws 800 times from plans that share one seeded random fault and checks three things: equal
// seeds give equal draws, the mix has the right shape, and a path limit holds. Kind turns each
// draw into a label for the tally. Slow draws share one label because their milliseconds vary; the
// others keep their own text.
std::string Kind(const std::vector<Fault>& drawn) {
    if (drawn.empty()) return "none";
    return drawn[0].kind == Fault::Kind::Slow ? "slow" : drawn[0].Text();
}

TEST(RandomFault, DrawsTheSameMixForTheSameSeedAndLeavesOtherPathsAlone) {
    std::string error;
    const auto fault = Fault::Parse("random=42", error);
    ASSERT_TRUE(fault) << error;
    EXPECT_EQ(fault->Text(), "random=42");
    auto limited = Fault::Parse("random=42@/hallOfFame", error);
    ASSERT_TRUE(limited) << error;

    // Plans a and b are separate objects, so their agreement at every step comes from the seed and
    // not from shared state.
    FaultPlan a, b, onePath;
    a.Set({*fault});
    b.Set({*fault});
    onePath.Set({*limited});
    std::map<std::string, int> seen;
    for (int i = 0; i < 800; ++i) {
        const auto x = a.For("/pre_ads");
        const auto y = b.For("/pre_ads");
        ASSERT_EQ(x.size(), y.size());
        if (!x.empty()) {
            EXPECT_EQ(x[0].Text(), y[0].Text());
            if (x[0].kind == Fault::Kind::Slow) {
                EXPECT_GE(x[0].milliseconds, 100);
                EXPECT_LE(x[0].milliseconds, 3000);
            }
        }
        ++seen[Kind(x)];
        EXPECT_TRUE(onePath.For("/mp/collect").empty());
    }
    for (const char* kind : {"none", "slow", "500", "429", "drop"}) EXPECT_GT(seen[kind], 40) << kind;
    EXPECT_GT(seen["none"], 300);
    EXPECT_LT(seen["none"], 500);
    // Looking up seen[kind] above adds a missing label with a count of zero, so a size of 5 here
    // means no sixth label was drawn.
    EXPECT_EQ(seen.size(), 5u);

    for (const char* wrong : {"random=", "random=x", "random=-1"}) EXPECT_FALSE(Fault::Parse(wrong, error)) << wrong;
}

}  // namespace
