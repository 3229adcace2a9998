#include <gtest/gtest.h>

#include "board_fixture.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/scene_object.hpp"

namespace test {
namespace {

void finish(BoardMatch& m, Side side) {
    for (int i = 0; i < 4; ++i) {
        m.place(m.pawn(side, i), 57);
        m.pawnButton(m.pawn(side, i)).enabled = false;
    }
    m.board().sideOf(side).totalInHouse = 4;
}

std::vector<Side> tags(std::initializer_list<const char*> t) {
    std::vector<Side> sides;
    for (const char* tag : t) sides.push_back(*sideOfTag(tag));
    return sides;
}

SceneObject& screenOf(BoardMatch& m, Side side) { return *m.board().sideOf(side).screen; }

// Four players, red finished earlier: each time the turn comes to red it is passed to blue, the
// line is logged again, and no new win cue plays.
TEST(WinDetection, AFinishedSideIsPassedOverEachTime) {
    BoardMatch m({.players = 4});
    GameScript& g = m.board();
    finish(m, Side::Red);
    g.playerTurn = Side::Red;
    m.handOver();
    EXPECT_EQ(g.playerTurn, Side::Blue);
    EXPECT_EQ(g.winnersList, tags({"RED"}));
    EXPECT_TRUE(screenOf(m, Side::Red).activeSelf());
    EXPECT_EQ(m.cueTimes("win").size(), 1u);
    g.playerTurn = Side::Red;
    m.handOver();
    EXPECT_EQ(g.playerTurn, Side::Blue);
    EXPECT_EQ(m.cueTimes("win").size(), 1u) << "the overlay already shows";
    auto logs = m.logs();
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "Red Player WON"), 2);
    EXPECT_EQ(g.winnersList, tags({"RED"}));
    EXPECT_EQ(g.diceRoll->position(), g.sideOf(Side::Blue).diceRollPos->position());
}

TEST(WinDetection, TwoFinishedSidesHandTheTurnToTheNextUnfinishedOne) {
    BoardMatch m({.players = 4});
    GameScript& g = m.board();
    finish(m, Side::Red);
    g.playerTurn = Side::Red;
    m.handOver();  // red recorded
    finish(m, Side::Blue);
    g.playerTurn = Side::Blue;
    m.handOver();
    EXPECT_EQ(g.playerTurn, Side::Green);
    EXPECT_EQ(g.winnersList, tags({"RED", "BLUE"}));
    EXPECT_EQ(m.cueTimes("win").size(), 2u);
    EXPECT_EQ(m.logs().back(), "RED & BLUE - ALREADY WON");
}

// The third side finishing ends a four-player match: three overlays, the finishing order, the
// end-of-game routine, and no roll offered again.
TEST(WinDetection, TheThirdFinishedSideEndsAFourPlayerMatch) {
    BoardMatch m({.players = 4, .computer = true, .viaMenu = true});
    GameScript& g = m.board();
    finish(m, Side::Yellow);
    g.playerTurn = Side::Yellow;
    m.handOver();
    finish(m, Side::Green);
    g.playerTurn = Side::Green;
    m.handOver();
    finish(m, Side::Red);
    g.playerTurn = Side::Red;
    m.handOver();
    EXPECT_EQ(g.playerTurn, std::nullopt);
    EXPECT_EQ(g.winnersList, tags({"YELLOW", "GREEN", "RED"}));
    for (Side s : {Side::Yellow, Side::Green, Side::Red}) EXPECT_TRUE(screenOf(m, s).activeSelf());
    EXPECT_FALSE(screenOf(m, Side::Blue).activeSelf());
    EXPECT_EQ(m.cueTimes("win").size(), 3u);
    EXPECT_EQ(eventsNamed(m.session().records(), "Game_Completed").size(), 1u);
    const std::size_t rolls = m.cueTimes("dice").size();
    m.wait(10);
    EXPECT_EQ(m.cueTimes("dice").size(), rolls) << "no roll is offered to anyone";
    EXPECT_FALSE(g.aiRolling);
}

// Three players: the second finished side ends the match whatever the turn; green is not looked at.
TEST(WinDetection, ThreePlayersEndAtTheSecondFinishedSide) {
    BoardMatch m({.players = 3});
    GameScript& g = m.board();
    g.sideOf(Side::Green).totalInHouse = 4;
    finish(m, Side::Blue);
    g.playerTurn = Side::Red;  // not blue's turn: nothing yet
    m.handOver();
    EXPECT_EQ(g.playerTurn, Side::Red);
    EXPECT_TRUE(g.winnersList.empty());
    g.playerTurn = Side::Blue;
    m.handOver();
    EXPECT_EQ(g.playerTurn, Side::Yellow);
    finish(m, Side::Red);
    g.playerTurn = Side::Yellow;
    m.handOver();
    EXPECT_EQ(g.playerTurn, std::nullopt);
    // The pair's order puts red first, but blue is listed already: the finishing order stands.
    EXPECT_EQ(g.winnersList, tags({"BLUE", "RED"}));
    EXPECT_EQ(m.logs().back(), "GAME ENDED");
    EXPECT_FALSE(screenOf(m, Side::Green).activeSelf());
}

// Two players: the first finished side ends the match, and the win cue plays even when its
// overlay already shows (a second hand-over).
TEST(WinDetection, TwoPlayersEndAtTheFirstFinishedSide) {
    BoardMatch m({.players = 2});
    GameScript& g = m.board();
    g.sideOf(Side::Blue).totalInHouse = 4;
    finish(m, Side::Green);
    g.playerTurn = Side::Green;
    m.handOver();
    EXPECT_EQ(g.playerTurn, std::nullopt);
    EXPECT_EQ(g.winnersList, tags({"GREEN"}));
    EXPECT_EQ(m.cueTimes("win").size(), 1u);
    m.handOver();
    EXPECT_EQ(m.cueTimes("win").size(), 2u);
    EXPECT_EQ(g.winnersList, tags({"GREEN"})) << "never listed twice";
    EXPECT_FALSE(screenOf(m, Side::Blue).activeSelf());
    for (const std::string& line : m.logs()) EXPECT_EQ(line.find("WON"), std::string::npos);
}

}  // namespace
}  // namespace test
