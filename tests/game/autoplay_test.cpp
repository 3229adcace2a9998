#include <gtest/gtest.h>

#include "board_fixture.hpp"
#include "match_invariants.hpp"

namespace test {
namespace {

// Thirty virtual minutes of autoplay between people and against the computer keep every
// invariant of the turn cycle, matches following one another.
TEST(Autoplay, HalfAnHourOfPlayKeepsTheInvariants) {
    for (bool computer : {false, true}) {
        SCOPED_TRACE(computer ? "against the computer" : "between friends");
        // At the 30 frames a second the board asks the display for.
        BoardMatch m(
            {.players = 4, .computer = computer, .seed = 11, .autoplay = true, .viaMenu = true, .fps = 30});
        MatchInvariants inv(m);
        m.session().headless().afterFrame = [&](Runtime&) { inv.check(); };
        m.wait(30 * 60);
        EXPECT_EQ(inv.failure, "");
        EXPECT_GT(inv.moves(), 300u);
    }
}

}  // namespace
}  // namespace test
