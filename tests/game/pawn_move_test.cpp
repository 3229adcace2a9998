/*
 * Calls movePawn directly on a simulated board, with no dice thrown and no pawn clicked. Each test
 * builds a fresh BoardMatch, puts pawns on step counts with place, sets the turn and roll through
 * prepare, then passes movePawn a board-wide pawn index. Step counts, squares and the turn are
 * checked right after the call, since they change before the token arrives; where the flight
 * matters, the clock then runs until the token rests exactly on its target. Step 0 is the base,
 * step n stands on square n - 1, and step 57 is home.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "board_fixture.hpp"
#include "platform/motion/motion_path.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/scene_object.hpp"

namespace test {
namespace {

// The handler is called as the eligibility step would call it: the roll made, the turn the
// pawn's side's.
void prepare(BoardMatch& m, Side side, int d) {
    GameScript& g = m.board();
    g.playerTurn = side;
    g.lastRolledPlayer = side;
    g.selectDiceNumAnimation = d;
    g.DiceRollButton->interactable = false;
}

// Projects p onto the line in x and y, then clamps t so that a point beyond an end is measured to
// that end. With a = (0,0), b = (10,0) and p = (13,4), t is 1.3, clamped to 1, and the distance is
// 5.
double distanceToSegment(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a, ap = p - a;
    float len2 = ab.x * ab.x + ab.y * ab.y;
    // A segment of zero length would divide by zero, so t stays 0 and the distance is taken to a.
    float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
    return distance(p, a + ab * t);
}

TEST(PawnMove, EntryOnASixGoesStraightToSquareZeroAndKeepsTheTurn) {
    BoardMatch m({.players = 4});
    GameScript& g = m.board();
    const PawnSlot& p = m.pawn(Side::Blue, 2);
    prepare(m, Side::Blue, 6);
    // Both ends are read before the move, while the token still stands in its base.
    const Vec3 from = m.token(p).position(), to = m.square(Side::Blue, 0).position();
    // Indexes run in fours by side: red from 0, green from 4, blue from 8, yellow from 12. Blue's
    // slot 2 is therefore 10.
    g.movePawn(10);
    EXPECT_EQ(m.steps(p), 1);
    EXPECT_EQ(m.pawn(p).square, m.square(Side::Blue, 0).name);
    EXPECT_EQ(g.playerTurn, Side::Blue);
    EXPECT_EQ(g.currentPlayerName, pawnIndex(Side::Blue, 2));
    const double start = m.now();
    double maxOff = 0;
    // The predicate also samples the path, so every check of the token's position adds to maxOff
    // until it lands.
    ASSERT_TRUE(m.runUntil([&] {
        maxOff = std::max(maxOff, distanceToSegment(m.token(p).position(), from, to));
        return m.token(p).position() == to;
    }));
    EXPECT_LT(maxOff, 0.01);
    // A straight move lasts its length over 125 units a second.
    EXPECT_NEAR(m.now() - start, distance(from, to) / 125.0, m.frame());
    EXPECT_EQ(m.cueTimes("player").size(), 1u);
}

TEST(PawnMove, InBaseWithoutASixOnlyPlaysTheCueAndClearsTheSide) {
    for (int d = 1; d <= 5; ++d) {
        BoardMatch m({.players = 4});
        GameScript& g = m.board();
        prepare(m, Side::Red, d);
        for (int i = 0; i < 4; ++i) {
            // Borders and buttons are switched on by hand for the whole side; otherwise the checks
            // that the move clears them would pass without it doing anything.
            m.border(m.pawn(Side::Red, i)).setActive(true);
            m.pawnButton(m.pawn(Side::Red, i)).interactable = true;
        }
        g.movePawn(1);
        EXPECT_EQ(m.session().sounds(), std::vector<std::string>{"player"});
        EXPECT_TRUE(m.highlighted().empty());
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(m.pawnButton(m.pawn(Side::Red, i)).interactable);
        EXPECT_EQ(m.steps(m.pawn(Side::Red, 1)), 0);
        EXPECT_EQ(g.playerTurn, Side::Red);
        EXPECT_TRUE(m.runtime().tweens().idle());
        EXPECT_TRUE(m.idle()) << "no hand-over follows";
    }
}

// A walk of 1 goes straight to the next square; 2 to 6 follow the curve through every square
// passed, and last as long as the curve is over 125 units a second.
TEST(PawnMove, WalksFollowTheSquaresPassed) {
    for (int d = 1; d <= 6; ++d) {
        SCOPED_TRACE("d=" + std::to_string(d));
        // A fine clock: the eased move is fast at its start.
        BoardMatch m({.players = 4, .fps = 600});
        GameScript& g = m.board();
        const PawnSlot& p = m.pawn(Side::Green, 0);
        // Step 10 stands on square 9, so the first square ahead is 10. A roll of 3 passes squares
        // 10, 11 and 12 and ends on step 13.
        m.place(p, 10);
        prepare(m, Side::Green, d);
        const Vec3 from = m.token(p).position();
        std::vector<Vec3> points;
        for (int i = 0; i < d; ++i) points.push_back(m.square(Side::Green, 10 + i).position());
        const double length =
            d == 1 ? distance(from, points[0]) : MotionPath::catmullRom(from, points).length();
        g.movePawn(4);
        EXPECT_EQ(m.steps(p), 10 + d);
        EXPECT_EQ(m.pawn(p).square, m.square(Side::Green, 10 + d - 1).name);
        EXPECT_EQ(g.currentPlayerName, pawnIndex(Side::Green, 0));
        EXPECT_EQ(g.playerTurn, d == 6 ? Side::Green : Side::Yellow);
        const double start = m.now();
        // Holds the closest approach to each square, starting from a distance larger than any on
        // the board. Positions are sampled, not continuous, so the check below allows 2 units
        // rather than an exact hit.
        std::vector<double> nearest(points.size(), 1e9);
        ASSERT_TRUE(m.runUntil([&] {
            for (std::size_t i = 0; i < points.size(); ++i)
                nearest[i] = std::min<double>(nearest[i], distance(m.token(p).position(), points[i]));
            return m.token(p).position() == points.back();
        }));
        EXPECT_NEAR(m.now() - start, length / 125.0, m.frame());
        // The curve goes through every square passed.
        for (std::size_t i = 0; i < points.size(); ++i) EXPECT_LT(nearest[i], 2.0) << "square " << i;
    }
}

TEST(PawnMove, AWalkPassesTheTurnToTheNextSideUnlessItWasASix) {
    struct Case {
        int players;
        Side side;
        const char* next;
    };
    // Two players are red and green, and three leave green out. The full order is red, blue,
    // green, yellow, then red again.
    const Case cases[] = {
        {2, Side::Red, "GREEN"},   {2, Side::Green, "RED"},    {3, Side::Red, "BLUE"},
        {3, Side::Blue, "YELLOW"}, {3, Side::Yellow, "RED"},   {4, Side::Red, "BLUE"},
        {4, Side::Blue, "GREEN"},  {4, Side::Green, "YELLOW"}, {4, Side::Yellow, "RED"},
    };
    for (const Case& c : cases) {
        for (int d : {3, 6}) {
            BoardMatch m({.players = c.players});
            const PawnSlot& p = m.pawn(c.side, 3);
            // From step 5, a 3 or a 6 ends on step 8 or 11, far from home, so neither the
            // finishing nor the overshoot rule can affect the turn.
            m.place(p, 5);
            prepare(m, c.side, d);
            m.board().movePawn(p.index);
            EXPECT_EQ(m.board().playerTurn, d == 6 ? c.side : *sideOfTag(c.next))
                << c.players << " players, " << tagOf(c.side) << " rolls " << d;
        }
    }
}

// An exact roll finishes the pawn whatever its value; the turn stays and the record of the last
// entry or walk is kept for the capture step.
TEST(PawnMove, FinishingMove) {
    for (int d : {1, 4, 6}) {
        BoardMatch m({.players = 4});
        GameScript& g = m.board();
        const PawnSlot& p = m.pawn(Side::Yellow, 1);
        // Leaves exactly d steps to go: a roll of 4 starts from step 53 and lands on 57.
        m.place(p, 57 - d);
        // Seeded with another side's pawn, so a finishing move that wrote its own index here would
        // be noticed.
        g.currentPlayerName = pawnIndex(Side::Red, 3);
        prepare(m, Side::Yellow, d);
        g.movePawn(13);
        EXPECT_EQ(m.steps(p), 57);
        EXPECT_EQ(g.sideOf(Side::Yellow).totalInHouse, 1) << "counted at once, before the token arrives";
        EXPECT_FALSE(m.runtime().tweens().idle());
        EXPECT_EQ(g.playerTurn, Side::Yellow);
        EXPECT_EQ(g.currentPlayerName, pawnIndex(Side::Red, 3));
        EXPECT_FALSE(m.pawnButton(p).enabled);
        EXPECT_EQ(m.pawn(p).square, "Yellow Home");
        auto logs = m.logs();
        EXPECT_NE(std::find(logs.begin(), logs.end(), "Cool !!"), logs.end());
        ASSERT_TRUE(
            m.runUntil([&] { return m.token(p).position() == m.square(Side::Yellow, 56).position(); }));
    }
}

// A roll past the home square writes the hint; the turn passes at once only when the side's
// other pawns are all in base and the roll is not a 6.
TEST(PawnMove, OvershootWritesTheHintAndMayPassTheTurn) {
    struct Case {
        int d;
        int mateSteps;
        bool passes;
    };
    // From step 55 even a 3 overshoots, reaching 58. The mate on step 12 keeps the turn with red
    // because it could still use the roll, and a 6 keeps it even with the mates in base.
    const Case cases[] = {{4, 0, true}, {4, 12, false}, {6, 0, false}, {3, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("d=" + std::to_string(c.d) + " mate=" + std::to_string(c.mateSteps));
        BoardMatch m({.players = 4});
        GameScript& g = m.board();
        const PawnSlot& p = m.pawn(Side::Red, 0);
        m.place(p, 55);  // needs 2
        m.place(m.pawn(Side::Red, 2), c.mateSteps);
        prepare(m, Side::Red, c.d);
        g.movePawn(0);
        auto logs = m.logs();
        EXPECT_EQ(logs.back(), "You need 2 to enter into the house.");
        EXPECT_EQ(m.steps(p), 55);
        EXPECT_TRUE(m.runtime().tweens().idle());
        EXPECT_EQ(g.playerTurn, c.passes ? Side::Blue : Side::Red);
        EXPECT_EQ(m.idle(), !c.passes) << "a pass hands over at once";
    }
}

// Green could walk 3 from step 20, so only the turn stops it. The hint is the same as for an
// overshoot, with 57 - 20 = 37 steps left.
TEST(PawnMove, APawnWhoseSideHasNotTheTurnIsBlocked) {
    BoardMatch m({.players = 2});
    GameScript& g = m.board();
    const PawnSlot& p = m.pawn(Side::Green, 0);
    m.place(p, 20);
    prepare(m, Side::Red, 3);
    g.movePawn(4);
    EXPECT_EQ(m.steps(p), 20);
    EXPECT_EQ(m.logs().back(), "You need 37 to enter into the house.");
    EXPECT_EQ(g.playerTurn, Side::Red) << "mates are in base, so green's next side is red: unchanged";
}

}  // namespace
}  // namespace test
