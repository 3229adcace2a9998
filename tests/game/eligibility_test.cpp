#include <gtest/gtest.h>

#include "board_fixture.hpp"
#include "game/match_settings.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/scene_object.hpp"

namespace test {
namespace {

std::vector<std::string> names(std::initializer_list<const char*> n) { return {n.begin(), n.end()}; }

// Which of red's pawns are offered for a roll, from their step counters.
TEST(Eligibility, HighlightsThePawnsThatCanUseTheRoll) {
    struct Case {
        std::array<int, 4> steps;
        int d;
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 6, names({"RED PLAYER I", "RED PLAYER II", "RED PLAYER III", "RED PLAYER IV"})},
        {{0, 5, 0, 57}, 6, names({"RED PLAYER I", "RED PLAYER II", "RED PLAYER III"})},
        {{0, 5, 0, 57}, 2, names({"RED PLAYER II"})},
        {{53, 55, 56, 57}, 2, names({"RED PLAYER I", "RED PLAYER II"})},  // 55 + 2 = 57 lands home
        {{53, 55, 56, 57}, 4, names({"RED PLAYER I"})},
        {{51, 52, 10, 57}, 6, names({"RED PLAYER I", "RED PLAYER III"})},
    };
    for (const Case& c : cases) {
        BoardMatch m({.players = 4});
        for (int i = 0; i < 4; ++i) m.place(m.pawn(Side::Red, i), c.steps[static_cast<std::size_t>(i)]);
        m.queueDice({c.d});
        ASSERT_TRUE(m.tap("DiceRoll"));
        m.wait(1.0);
        EXPECT_EQ(m.highlighted(), c.offered) << "d=" << c.d << " steps " << c.steps[0] << "," << c.steps[1]
                                              << "," << c.steps[2] << "," << c.steps[3];
    }
}

// A roll no pawn can use passes the turn about a second after the roll, a 6 included, without
// a second roll.
TEST(Eligibility, AnUnusableRollPassesTheTurn) {
    struct Case {
        int players;
        std::array<int, 4> steps;
        int d;
        const char* next;
    };
    const Case cases[] = {
        {4, {0, 0, 0, 0}, 3, "BLUE"},
        {3, {0, 0, 0, 0}, 5, "BLUE"},
        {2, {0, 0, 0, 0}, 1, "GREEN"},
        {4, {57, 53, 57, 54}, 6, "BLUE"},  // a 6 with nobody in base and everyone too near home
    };
    for (const Case& c : cases) {
        BoardMatch m({.players = c.players});
        GameScript& g = m.board();
        for (int i = 0; i < 4; ++i) m.place(m.pawn(Side::Red, i), c.steps[static_cast<std::size_t>(i)]);
        m.queueDice({c.d});
        ASSERT_TRUE(m.tap("DiceRoll"));
        const double rolled = m.now();
        ASSERT_TRUE(m.runUntil([&] { return g.playerTurn != Side::Red; }, 3));
        EXPECT_NEAR(m.now() - rolled, 1.0, m.frame());
        EXPECT_EQ(g.playerTurn, sideOfTag(c.next));
        m.wait(0.2 + m.frame());
        EXPECT_TRUE(g.DiceRollButton->interactable) << "the next side, a person, may roll";
        EXPECT_EQ(g.sideOf(*sideOfTag(c.next)).frame->activeSelf(), true);
        EXPECT_EQ(m.cueTimes("dice").size(), 1u);
        EXPECT_TRUE(m.cueTimes("player").empty());
    }
}

// Two or more candidates on a person's turn: nothing moves until a tap, and only then are the
// highlights live tap targets.
TEST(Eligibility, APersonChoosesBetweenTwoPawnsByTapping) {
    BoardMatch m({.players = 4, .dice = {4}});
    GameScript& g = m.board();
    m.place(m.pawn(Side::Red, 0), 3);
    m.place(m.pawn(Side::Red, 2), 9);
    m.handOver();
    ASSERT_TRUE(m.tap("DiceRoll"));
    m.wait(1.0);
    EXPECT_EQ(m.highlighted(), names({"RED PLAYER I", "RED PLAYER III"}));
    EXPECT_TRUE(g.tapTargetLive(m.pawn(Side::Red, 0)));
    EXPECT_TRUE(g.tapTargetLive(m.pawn(Side::Red, 2)));
    EXPECT_FALSE(m.pawnButton(m.pawn(Side::Red, 0)).interactable) << "listed pawns' buttons are off";
    EXPECT_FALSE(m.tap("RED PLAYER II")) << "not highlighted";
    m.wait(10);
    EXPECT_TRUE(m.cueTimes("player").empty());
    EXPECT_EQ(m.steps(m.pawn(Side::Red, 0)), 3);
    ASSERT_TRUE(m.tap("RED PLAYER III"));
    EXPECT_EQ(m.steps(m.pawn(Side::Red, 2)), 13);
    EXPECT_FALSE(m.tap("RED PLAYER I")) << "the choice is made";
    EXPECT_TRUE(m.highlighted().empty());
    EXPECT_EQ(m.cueTimes("player").size(), 1u);
}

// Red's pawn on a star square under a yellow pawn drawn above it: a touch on the square reaches
// red's ring, whichever token lies on top (tokens take no touches of their own).
TEST(Eligibility, ATouchOnASharedSquareReachesTheHighlightedPawnUnderAnother) {
    BoardMatch m({.players = 4, .dice = {4}});
    const PawnSlot& red = m.pawn(Side::Red, 0);
    const PawnSlot& other = m.pawn(Side::Red, 1);
    const PawnSlot& yellow = m.pawn(Side::Yellow, 0);
    m.place(red, 9);  // red's ninth square, a star
    m.place(other, 20);
    m.place(yellow, 22);  // the same star on yellow's path
    ASSERT_EQ(m.token(red).position(), m.token(yellow).position());
    m.handOver();
    ASSERT_TRUE(m.tap("DiceRoll"));
    m.wait(1.0);
    ASSERT_EQ(m.highlighted(), names({"RED PLAYER I", "RED PLAYER II"}));
    const Vec3 at = m.token(red).position();
    EXPECT_TRUE(m.runtime().pressAt(at.x + 3, at.y + 3));
    EXPECT_EQ(m.steps(red), 13);
}

// The mended fault: a lone candidate moves by itself 0.5 s after the evaluation; a tap in that
// half second finds no live target, so the roll moves the pawn once.
TEST(Eligibility, ALoneCandidateMovesByItselfAndCannotBeMovedTwice) {
    BoardMatch m({.players = 4, .dice = {3}});
    GameScript& g = m.board();
    const PawnEntry& p = m.pawn(Side::Red, 1);
    m.place(p, 7);
    m.handOver();
    ASSERT_TRUE(m.tap("DiceRoll"));
    const double rolled = m.now();
    m.wait(1.0);
    EXPECT_EQ(m.highlighted(), names({"RED PLAYER II"}));
    EXPECT_FALSE(g.tapTargetLive(p));
    EXPECT_FALSE(m.tap("RED PLAYER II"));
    m.wait(0.25);
    EXPECT_FALSE(m.tap("RED PLAYER II"));
    ASSERT_TRUE(m.runUntil([&] { return m.steps(p) != 7; }, 1));
    EXPECT_NEAR(m.now() - rolled, 1.5, m.frame());
    EXPECT_EQ(m.steps(p), 10);
    m.wait(5);
    EXPECT_EQ(m.steps(p), 10);
    EXPECT_EQ(m.cueTimes("player").size(), 1u);
    EXPECT_EQ(g.playerTurn, Side::Blue);
}

// The first roll of a match follows no hand-over, so nothing moves by itself: its highlights, the
// pawns' buttons still on, wait for the person's tap, which then moves one pawn.
TEST(Eligibility, TheFirstRollOfAMatchWaitsForATap) {
    BoardMatch m({.players = 4, .dice = {6}});
    GameScript& g = m.board();
    ASSERT_TRUE(m.tap("DiceRoll"));
    m.wait(1.0);
    EXPECT_EQ(g.lastRolledPlayer, std::nullopt);
    EXPECT_EQ(m.highlighted().size(), 4u);
    EXPECT_TRUE(m.pawnButton(m.pawn(Side::Red, 0)).interactable);
    m.wait(3);
    EXPECT_TRUE(m.cueTimes("player").empty());
    ASSERT_TRUE(m.tap("RED PLAYER IV"));
    EXPECT_EQ(m.steps(m.pawn(Side::Red, 3)), 1);
    EXPECT_FALSE(m.tap("RED PLAYER I"));
    EXPECT_EQ(m.cueTimes("player").size(), 1u);
}

// On a computer turn the highlights are never tap targets: the computer's choice moves the pawn.
TEST(Eligibility, ComputerTurnsTakeNoTaps) {
    BoardMatch m({.players = 2, .computer = true, .dice = {6}});
    GameScript& g = m.board();
    g.playerTurn = Side::Green;
    m.place(m.pawn(Side::Green, 0), 12);
    g.InitializeDice();
    m.wait(0.2 + 0.5 + 1.0);
    EXPECT_EQ(m.highlighted().size(), 4u);
    for (const PawnEntry& pw : g.pawns) EXPECT_FALSE(g.tapTargetLive(pw)) << pw.pawnName;
    EXPECT_FALSE(m.tap("GREEN PLAYER II"));
    m.wait(0.5 + m.frame());
    EXPECT_EQ(m.cueTimes("player").size(), 1u);
}

// At hard, a 6 with a pawn in base always brings a pawn out, never the one on the path.
TEST(Eligibility, TheComputerAtHardAlwaysBringsAPawnOut) {
    for (std::uint64_t seed = 1; seed <= 25; ++seed) {
        BoardMatch m({.players = 4, .computer = true, .dice = {6}, .seed = seed});
        GameScript& g = m.board();
        MatchSettings::of(m.runtime()).AILevel = 10;
        g.playerTurn = Side::Yellow;
        m.place(m.pawn(Side::Yellow, 2), 20);
        g.InitializeDice();
        m.wait(0.2 + 0.5 + 1.0 + 0.5 + m.frame());
        EXPECT_EQ(m.steps(m.pawn(Side::Yellow, 2)), 20) << "seed " << seed;
        int out = 0;
        for (int i = 0; i < 4; ++i) out += m.steps(m.pawn(Side::Yellow, i)) == 1;
        EXPECT_EQ(out, 1) << "seed " << seed;
    }
}

// While the exit confirmation is open, the evaluation waits for a whole second that begins
// with it closed; opening it during the first second after the roll does not hold it back.
TEST(Eligibility, WaitsWhileTheExitConfirmationIsOpen) {
    {
        BoardMatch m({.players = 4, .dice = {6}});
        GameScript& g = m.board();
        g.exitOpen = true;
        ASSERT_TRUE(m.tap("DiceRoll"));
        m.wait(2.5);
        EXPECT_TRUE(m.highlighted().empty());
        g.exitOpen = false;  // closed at 2.5 s: the wait that began at 2 s still holds back
        m.wait(0.5 + m.frame());
        EXPECT_TRUE(m.highlighted().empty());
        m.wait(1.0);
        EXPECT_EQ(m.highlighted().size(), 4u) << "evaluated at 4 s";
    }
    {
        BoardMatch m({.players = 4, .dice = {6}});
        GameScript& g = m.board();
        ASSERT_TRUE(m.tap("DiceRoll"));
        m.wait(0.5);
        g.exitOpen = true;
        m.wait(0.5);
        EXPECT_EQ(m.highlighted().size(), 4u);
    }
}

}  // namespace
}  // namespace test
