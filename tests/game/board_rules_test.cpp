#include "game/board_rules.hpp"

#include <gtest/gtest.h>

#include <map>

#include "platform/scene/random.hpp"

namespace {

using S = Side;

TEST(BoardRules, NextSideForEveryPlayerCount) {
    struct Case {
        int players;
        Side side;
        std::optional<Side> next;
    };
    const Case cases[] = {
        {2, S::Red, S::Green}, {2, S::Green, S::Red},   {2, S::Blue, {}},         {2, S::Yellow, {}},
        {3, S::Red, S::Blue},  {3, S::Blue, S::Yellow}, {3, S::Yellow, S::Red},   {3, S::Green, {}},
        {4, S::Red, S::Blue},  {4, S::Blue, S::Green},  {4, S::Green, S::Yellow}, {4, S::Yellow, S::Red},
        {1, S::Red, {}},       {5, S::Red, {}},         {0, S::Green, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextSide(c.side, c.players), c.next) << c.players << " players, after " << tagOf(c.side);
}

TEST(BoardRules, SidesInPlayAndTags) {
    EXPECT_EQ(sidesInPlay(2), (std::vector<Side>{S::Red, S::Green}));
    EXPECT_EQ(sidesInPlay(3), (std::vector<Side>{S::Red, S::Blue, S::Yellow}));
    EXPECT_EQ(sidesInPlay(4), (std::vector<Side>{S::Red, S::Blue, S::Green, S::Yellow}));
    EXPECT_TRUE(sidesInPlay(0).empty());
    EXPECT_TRUE(sidesInPlay(5).empty());
    for (Side s : kAllSides) EXPECT_EQ(sideOfTag(tagOf(s)), s);
    for (const char* other : {"NONE", "none", "red", "RED ", ""}) EXPECT_EQ(sideOfTag(other), std::nullopt);
}

// s: step counter, c: squares of the colour path, d: the roll.
TEST(BoardRules, WhichPawnsOnThePathMayMove) {
    struct Case {
        int s, c, d;
        bool may;
    };
    const Case cases[] = {
        {0, 57, 6, false},  // in base: only the 6 rule brings it out, not this test
        {1, 57, 1, true},   {1, 57, 6, true},   {51, 57, 6, true},  // 51 + 6 = 57 lands home
        {52, 57, 6, false}, {55, 57, 2, true},  {55, 57, 3, false},
        {56, 57, 1, true},  {56, 57, 2, false}, {57, 57, 1, false},  // finished: never again
    };
    for (const Case& c : cases) EXPECT_EQ(mayMoveOnPath(c.s, c.c, c.d), c.may) << "s=" << c.s << " d=" << c.d;
}

// Over thousands of seeded choices on a 6 with two pawns in base and two on the path, the share of
// choices that bring a pawn out follows the level: easy 1 in 10, medium 1 in 6, hard always.
TEST(BoardRules, ComputerLevelDecidesHowOftenAPawnLeavesItsBase) {
    struct Case {
        int level;
        double share, tolerance;
    };
    const Case cases[] = {{1, 1.0 / 10, 0.015}, {5, 1.0 / 6, 0.02}, {10, 1.0, 0.0}};
    const std::array<bool, 4> inBase = {true, false, true, false};
    const std::vector<int> candidates = {0, 1, 2, 3};
    const int draws = 6000;
    for (const Case& c : cases) {
        RandomSource random(42);
        std::map<int, int> picked;
        for (int k = 0; k < draws; ++k) ++picked[chooseComputerPawn(6, inBase, candidates, c.level, random)];
        const double out = double(picked[0] + picked[2]) / draws;
        EXPECT_NEAR(out, c.share, c.tolerance) << "level " << c.level;
        // Each pawn of a group is equally likely.
        if (c.level == 10)
            EXPECT_NEAR(double(picked[0]) / draws, 0.5, 0.03);
        else
            EXPECT_NEAR(double(picked[1]) / (picked[1] + picked[3]), 0.5, 0.03);
    }
}

TEST(BoardRules, ComputerChoiceWithoutASixOrWithoutBaseOrPathPawns) {
    RandomSource random(7);
    std::map<int, int> picked;
    const int draws = 4000;
    // Not a 6: every candidate equally likely, whatever the level.
    for (int k = 0; k < draws; ++k)
        ++picked[chooseComputerPawn(3, {false, false, false, false}, {0, 2, 3}, 10, random)];
    EXPECT_EQ(picked.count(1), 0u);
    for (int i : {0, 2, 3}) EXPECT_NEAR(double(picked[i]) / draws, 1.0 / 3, 0.03) << i;
    // A 6 with only base pawns among the candidates: one leaves whatever the draw.
    for (int k = 0; k < 200; ++k) {
        int p = chooseComputerPawn(6, {true, true, false, false}, {0, 1}, 1, random);
        EXPECT_TRUE(p == 0 || p == 1);
    }
    // A 6 with no pawn in base: a pawn on the path among the candidates, never one that cannot move.
    for (int k = 0; k < 200; ++k)
        EXPECT_EQ(chooseComputerPawn(6, {false, false, false, false}, {2}, 1, random), 2);
    // A 6 at easy with a pawn in base that is not drawn: the path pawns among the candidates only.
    for (int k = 0; k < 400; ++k) {
        int p = chooseComputerPawn(6, {true, false, false, false}, {0, 3}, 1, random);
        EXPECT_TRUE(p == 0 || p == 3);
    }
}

}  // namespace

namespace {

std::array<bool, 4> finishedOf(std::initializer_list<Side> sides) {
    std::array<bool, 4> f{};
    for (Side s : sides) f[static_cast<std::size_t>(s)] = true;
    return f;
}

TEST(BoardRules, ComparedSidesInTheCaptureStep) {
    struct Case {
        int players;
        Side mover;
        std::vector<Side> compared;
    };
    const Case cases[] = {
        {4, S::Red, {S::Blue, S::Green, S::Yellow}},
        {4, S::Green, {S::Red, S::Blue, S::Yellow}},
        {3, S::Red, {S::Blue, S::Yellow}},
        {3, S::Blue, {S::Red, S::Yellow}},
        {3, S::Yellow, {S::Red, S::Blue}},
        {3, S::Green, {}},
        {2, S::Red, {S::Green}},
        {2, S::Green, {S::Red}},
        {2, S::Blue, {}},
        {5, S::Red, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(comparedSides(c.mover, c.players), c.compared) << c.players << " " << tagOf(c.mover);
}

// Every case of win detection: who is recorded in which order, the log line, the next turn and
// whether the match ends.
TEST(BoardRules, WinDetectionTable) {
    struct Case {
        int players;
        std::array<bool, 4> finished;
        const char* turn;
        std::vector<Side> record;
        const char* log;
        std::optional<Side> next;
        bool ends;
    };
    using F = std::initializer_list<Side>;
    auto fin = [](F f) { return finishedOf(f); };
    const Case cases[] = {
        // Two players: each finished side ends the match; blue and yellow are not looked at.
        {2, fin({}), "RED", {}, "", {}, false},
        {2, fin({S::Red}), "RED", {S::Red}, "", {}, true},
        {2, fin({S::Green}), "RED", {S::Green}, "", {}, true},
        {2, fin({S::Blue, S::Yellow}), "RED", {}, "", {}, false},
        // Three players: one finished side is passed over on its turn; two end the match.
        {3, fin({S::Red}), "RED", {S::Red}, "Red Player WON", S::Blue, false},
        {3, fin({S::Blue}), "BLUE", {S::Blue}, "Blue Player WON", S::Yellow, false},
        {3, fin({S::Yellow}), "YELLOW", {S::Yellow}, "Yellow Player WON", S::Red, false},
        {3, fin({S::Yellow}), "RED", {}, "", {}, false},
        {3, fin({S::Green}), "RED", {}, "", {}, false},
        {3, fin({S::Red, S::Green}), "RED", {S::Red}, "Red Player WON", S::Blue, false},
        {3, fin({S::Red, S::Blue}), "YELLOW", {S::Red, S::Blue}, "GAME ENDED", {}, true},
        {3, fin({S::Red, S::Yellow}), "NONE", {S::Yellow, S::Red}, "GAME ENDED", {}, true},
        {3, fin({S::Blue, S::Yellow}), "BLUE", {S::Yellow, S::Blue}, "GAME ENDED", {}, true},
        // Four players: singles.
        {4, fin({S::Red}), "RED", {S::Red}, "Red Player WON", S::Blue, false},
        {4, fin({S::Blue}), "BLUE", {S::Blue}, "Blue Player WON", S::Green, false},
        {4, fin({S::Green}), "GREEN", {S::Green}, "Green Player WON", S::Yellow, false},
        {4, fin({S::Yellow}), "YELLOW", {S::Yellow}, "Yellow Player WON", S::Red, false},
        {4, fin({S::Green}), "BLUE", {}, "", {}, false},
        // Four players: pairs, from either side of the pair; nothing from a third side's turn.
        {4, fin({S::Red, S::Green}), "RED", {S::Red, S::Green}, "RED & GREEN - ALREADY WON", S::Blue, false},
        {4,
         fin({S::Red, S::Green}),
         "GREEN",
         {S::Red, S::Green},
         "RED & GREEN - ALREADY WON",
         S::Yellow,
         false},
        {4, fin({S::Red, S::Blue}), "RED", {S::Red, S::Blue}, "RED & BLUE - ALREADY WON", S::Green, false},
        {4, fin({S::Red, S::Blue}), "BLUE", {S::Red, S::Blue}, "RED & BLUE - ALREADY WON", S::Green, false},
        {4,
         fin({S::Red, S::Yellow}),
         "RED",
         {S::Red, S::Yellow},
         "YELLOW & RED - ALREADY WON",
         S::Blue,
         false},
        {4,
         fin({S::Red, S::Yellow}),
         "YELLOW",
         {S::Red, S::Yellow},
         "YELLOW & RED - ALREADY WON",
         S::Blue,
         false},
        {4,
         fin({S::Green, S::Blue}),
         "GREEN",
         {S::Blue, S::Green},
         "GREEN & BLUE - ALREADY WON",
         S::Yellow,
         false},
        {4,
         fin({S::Green, S::Blue}),
         "BLUE",
         {S::Blue, S::Green},
         "GREEN & BLUE - ALREADY WON",
         S::Yellow,
         false},
        {4,
         fin({S::Green, S::Yellow}),
         "GREEN",
         {S::Yellow, S::Green},
         "GREEN & YELLOW - ALREADY WON",
         S::Red,
         false},
        {4,
         fin({S::Green, S::Yellow}),
         "YELLOW",
         {S::Yellow, S::Green},
         "GREEN & YELLOW - ALREADY WON",
         S::Red,
         false},
        {4,
         fin({S::Blue, S::Yellow}),
         "BLUE",
         {S::Blue, S::Yellow},
         "BLUE & YELLOW - ALREADY WON",
         S::Green,
         false},
        {4,
         fin({S::Blue, S::Yellow}),
         "YELLOW",
         {S::Blue, S::Yellow},
         "BLUE & YELLOW - ALREADY WON",
         S::Red,
         false},
        {4, fin({S::Blue, S::Yellow}), "RED", {}, "", {}, false},
        // Four players: triples end the match whatever the turn, without a log line.
        {4, fin({S::Red, S::Green, S::Blue}), "YELLOW", {S::Red, S::Green, S::Blue}, "", {}, true},
        {4, fin({S::Red, S::Green, S::Yellow}), "GREEN", {S::Red, S::Green, S::Yellow}, "", {}, true},
        {4, fin({S::Red, S::Blue, S::Yellow}), "NONE", {S::Red, S::Blue, S::Yellow}, "", {}, true},
        {4, fin({S::Green, S::Blue, S::Yellow}), "RED", {S::Blue, S::Green, S::Yellow}, "", {}, true},
        // Does not arise: all four.
        {4, fin({S::Red, S::Green, S::Blue, S::Yellow}), "RED", {}, "", {}, false},
        // Other player counts: nothing.
        {1, fin({S::Red}), "RED", {}, "", {}, false},
    };
    for (const Case& c : cases) {
        const WinOutcome o = decideWinners(c.finished, sideOfTag(c.turn), c.players);
        std::string what = std::to_string(c.players) + " players, turn " + c.turn + ", finished";
        for (Side s : kAllSides)
            if (c.finished[static_cast<std::size_t>(s)]) what += std::string(" ") + tagOf(s);
        EXPECT_EQ(o.record, c.record) << what;
        EXPECT_EQ(o.logLine, c.log) << what;
        EXPECT_EQ(o.nextTurn, c.next) << what;
        EXPECT_EQ(o.matchEnds, c.ends) << what;
    }
}

}  // namespace
