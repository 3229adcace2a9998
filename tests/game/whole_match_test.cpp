#include <gtest/gtest.h>

#include "board_fixture.hpp"
#include "match_invariants.hpp"

namespace test {
namespace {

// Whole seeded matches, 200 of each kind, played by the autoplayer one after another (it answers
// yes on the winners panel): every one ends with the panel, keeping the invariants of the turn
// cycle, with unique winners in finishing order, four pawns home for each of them, and the
// end exactly when one side in play is left. Each kind runs in chunks, so they run side by side.
struct Kind {
    int players;
    bool computer;
    int chunk;
};

constexpr int kMatchesPerKind = 200;
constexpr int kChunks = 10;
constexpr int kMatchesPerChunk = kMatchesPerKind / kChunks;

class WholeMatches : public ::testing::TestWithParam<Kind> {};

TEST_P(WholeMatches, EndWithTheWinnersPanelKeepingEveryInvariant) {
    const Kind k = GetParam();
    // A coarse clock (5 frames a second) plays the same rules with fewer frames: every wait falls
    // due in the first frame at or after its time, and contacts are swept, so nothing is missed
    // between frames.
    BoardMatch m({.players = k.players,
                  .computer = k.computer,
                  .seed = static_cast<std::uint64_t>(1000 * k.players + 100 * k.computer + k.chunk),
                  .autoplay = true,
                  .viaMenu = true,
                  .fps = 5});
    m.session().keepSavedMatchInMemory();
    MatchInvariants inv(m);
    m.session().headless().afterFrame = [&](Runtime&) { inv.check(); };
    // A match of people choosing at random can run long; none takes two virtual hours.
    const double limitPerMatch = 2 * 3600;
    int ended = 0;
    while (inv.matchesEnded() < kMatchesPerChunk && inv.failure.empty()) {
        ASSERT_TRUE(
            m.runUntil([&] { return inv.matchesEnded() > ended || !inv.failure.empty(); }, limitPerMatch))
            << "match " << ended + 1 << " did not end";
        ended = inv.matchesEnded();
    }
    EXPECT_EQ(inv.failure, "");
    EXPECT_EQ(inv.matchesEnded(), kMatchesPerChunk);
}

std::vector<Kind> allKinds() {
    std::vector<Kind> out;
    for (int players : {2, 3, 4})
        for (bool computer : {false, true})
            for (int chunk = 0; chunk < kChunks; ++chunk) out.push_back({players, computer, chunk});
    return out;
}

INSTANTIATE_TEST_SUITE_P(AllKinds, WholeMatches, ::testing::ValuesIn(allKinds()),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::to_string(info.param.players) + "Players" +
                                    (info.param.computer ? "Computer" : "Friends") + "Chunk" +
                                    std::to_string(info.param.chunk);
                         });

}  // namespace
}  // namespace test
