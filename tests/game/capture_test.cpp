#include <gtest/gtest.h>

#include "board_fixture.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/scene_object.hpp"

namespace test {
namespace {

// The hand-over after a move of `mover` that ended on its square at `steps`, with the turn
// already passed on to `turnAfterMove` as the move left it.
void handOverAfterMove(BoardMatch& m, const PawnSlot& mover, int steps, Side turnAfterMove) {
    m.place(mover, steps);
    m.board().currentPlayerName = mover.index;
    m.board().playerTurn = turnAfterMove;
    m.handOver();
}

// A pawn of `side` put on the same board square as `mover`'s square at `moverSteps`.
void putOnSameSquare(BoardMatch& m, const PawnSlot& p, const PawnSlot& mover, int moverSteps) {
    SceneObject& target = m.square(mover.side, moverSteps - 1);
    const auto& path = m.board().sideOf(p.side).movementBlocks;
    for (std::size_t k = 0; k < path.size(); ++k) {
        if (path[k] == &target) {
            m.place(p, static_cast<int>(k) + 1);
            return;
        }
    }
    ADD_FAILURE() << p.pawnName << " never passes " << target.name;
}

TEST(Capture, SendsOpponentsOnTheMoversSquareHomeAndKeepsTheTurn) {
    struct Case {
        int players;
        Side mover;
        int moverSteps;
        std::vector<std::pair<Side, int>> others;  // pawns put on the mover's square
        int captured;
        Side turn;  // after the hand-over; the move passed it on to the next side
    };
    const Case cases[] = {
        {4, Side::Red, 12, {{Side::Blue, 0}}, 1, Side::Red},
        // One green and one yellow on the square: both home, two cues.
        {4, Side::Red, 12, {{Side::Green, 1}, {Side::Yellow, 2}}, 2, Side::Red},
        {4, Side::Yellow, 20, {{Side::Red, 3}, {Side::Red, 1}}, 2, Side::Yellow},
        {2, Side::Green, 30, {{Side::Red, 0}}, 1, Side::Green},
        // Own pawns share a square freely; the turn passes on as usual.
        {4, Side::Red, 12, {{Side::Red, 1}}, 0, Side::Blue},
        // A "Star" (red's start square + 8) protects everyone.
        {4, Side::Red, 9, {{Side::Blue, 0}, {Side::Green, 0}}, 0, Side::Blue},
        // Three players: green is never compared (its record may say anything).
        {3, Side::Red, 12, {{Side::Green, 0}}, 0, Side::Blue},
        {3, Side::Blue, 12, {{Side::Yellow, 0}}, 1, Side::Blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " players, " + tagOf(c.mover) + " at " +
                     std::to_string(c.moverSteps));
        BoardMatch m({.players = c.players});
        GameScript& g = m.board();
        const PawnSlot& mover = m.pawn(c.mover, 0);
        for (auto [side, numeral] : c.others) putOnSameSquare(m, m.pawn(side, numeral), mover, c.moverSteps);
        handOverAfterMove(m, mover, c.moverSteps, *nextSide(c.mover, c.players));
        EXPECT_EQ(m.cueTimes("dismissal").size(), static_cast<std::size_t>(c.captured));
        EXPECT_EQ(g.playerTurn, c.turn);
        EXPECT_EQ(g.currentPlayer, m.square(c.mover, c.moverSteps - 1).name);
        for (auto [side, numeral] : c.others) {
            const PawnSlot& p = m.pawn(side, numeral);
            if (c.captured == 0) {
                EXPECT_NE(m.steps(p), 0) << p.pawnName;
            } else {
                EXPECT_EQ(m.steps(p), 0) << p.pawnName;
                EXPECT_EQ(m.token(p).position(), g.pawns[p.index].basePos) << p.pawnName;
                // The record keeps the square it was captured on.
                EXPECT_EQ(m.pawn(p).square, m.square(c.mover, c.moverSteps - 1).name) << p.pawnName;
            }
        }
    }
}

TEST(Capture, NothingBeforeTheFirstMove) {
    BoardMatch m({.players = 4});
    GameScript& g = m.board();
    g.currentPlayer = "kept";
    for (PawnEntry& p : g.pawns) p.square = "none";
    m.handOver();
    EXPECT_EQ(g.currentPlayerName, std::nullopt);
    EXPECT_EQ(g.currentPlayer, "kept");
    EXPECT_TRUE(m.cueTimes("dismissal").empty());
}

// The mended fault, played out: red captures a blue pawn and moves on; a green pawn then ends its
// move on that square while the blue pawn still waits in its base, recorded there. Nothing is
// captured, no cue plays, and the turn passes on from green as it would without a capture.
TEST(Capture, APawnInItsBaseIsNeverCapturedAgain) {
    BoardMatch m({.players = 4});
    GameScript& g = m.board();
    const PawnSlot& red = m.pawn(Side::Red, 0);
    const PawnSlot& blue = m.pawn(Side::Blue, 1);
    const PawnSlot& green = m.pawn(Side::Green, 2);
    putOnSameSquare(m, blue, red, 16);
    const std::string square = m.square(Side::Red, 15).name;
    ASSERT_NE(square, "Star");
    // Red walks 3 onto the blue pawn.
    m.place(red, 13);
    g.playerTurn = Side::Red;
    g.lastRolledPlayer = Side::Red;
    g.selectDiceNumAnimation = 3;
    g.movePawn(0);
    ASSERT_TRUE(m.runUntil([&] { return m.cueTimes("dismissal").size() == 1; }, 5));
    EXPECT_EQ(m.steps(blue), 0);
    EXPECT_EQ(m.pawn(blue).square, square);
    EXPECT_EQ(g.playerTurn, Side::Red);

    // Another red pawn finishes: the capturer, still on the square, is looked at again.
    const PawnSlot& red2 = m.pawn(Side::Red, 1);
    m.place(red2, 55);
    g.selectDiceNumAnimation = 2;
    g.movePawn(1);
    ASSERT_TRUE(m.runUntil([&] { return m.idle(); }, 5));
    EXPECT_EQ(g.sideOf(Side::Red).totalInHouse, 1);
    EXPECT_EQ(g.currentPlayerName, pawnIndex(Side::Red, 0));
    EXPECT_EQ(m.cueTimes("dismissal").size(), 1u);

    // Green walks onto the square the blue pawn was taken on; red has moved on.
    m.place(red, 20);
    int greenTo = 0;
    for (std::size_t k = 0; k < g.sideOf(Side::Green).movementBlocks.size(); ++k)
        if (g.sideOf(Side::Green).movementBlocks[k]->name == square) greenTo = static_cast<int>(k) + 1;
    ASSERT_GT(greenTo, 2);
    m.place(green, greenTo - 2);
    g.playerTurn = Side::Green;
    g.lastRolledPlayer = Side::Green;
    g.selectDiceNumAnimation = 2;
    g.movePawn(6);
    EXPECT_EQ(g.playerTurn, Side::Yellow);
    ASSERT_TRUE(m.runUntil([&] { return m.idle(); }, 5));
    EXPECT_EQ(g.currentPlayer, square);
    EXPECT_EQ(m.cueTimes("dismissal").size(), 1u);
    EXPECT_EQ(m.steps(blue), 0);
    EXPECT_EQ(g.playerTurn, Side::Yellow);
}

}  // namespace
}  // namespace test
