// An hour of virtual time of tap storms over the whole game (see soak/storm.hpp): no crash, no
// pawn moved twice for one roll, every invariant of a match held, every save readable. Longer storms:
// scripts/soak.sh storm HOURS.
#include <gtest/gtest.h>

#include "storm.hpp"
#include "support/session.hpp"

namespace test {
namespace {

TEST(TapStorm, AnHourOfStormsKeepsEveryInvariant) {
    TempDir data;
    StormPlan plan;
    plan.seed = 2024;
    plan.virtualSeconds = 3600;
    const StormOutcome r = runStorm(LUDO_SOURCE_ASSETS, data.path(), plan);
    EXPECT_EQ(r.failure, "");
    EXPECT_GE(r.virtualSeconds, 3600);
    // It did reach everything: the board and back, pawns moving, the exit confirmation and its
    // advertisements, winners panels, the splash of each process.
    EXPECT_GT(r.taps, 20000u);
    EXPECT_GT(r.backKeys, 300u);
    EXPECT_GT(r.scenes, 10u);
    EXPECT_GT(r.counts.moves, 500u);
    EXPECT_GT(r.interstitials, 100u);
    EXPECT_GE(r.counts.matchesEnded, 1u);
    EXPECT_GE(r.splashes, 6u);
    // A process often starts with a match the one before left: it is continued.
    EXPECT_GT(r.continued, 0u);
}

}  // namespace
}  // namespace test
