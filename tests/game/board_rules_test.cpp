#include "game/board_rules.hpp"

#include <gtest/gtest.h>

#include <map>

#include "platform/random.hpp"

namespace {

using S = Side;

TEST(BoardRules, NextSideForEveryPlayerCount) {
    struct Case {
        int players;
        Side side;
        std::optional<Side> next;
    };
    const Case cases[] = {
        {2, S::Red, S::Green},   {2, S::Green, S::Red},    {2, S::Blue, {}},       {2, S::Yellow, {}},
        {3, S::Red, S::Blue},    {3, S::Blue, S::Yellow},  {3, S::Yellow, S::Red}, {3, S::Green, {}},
        {4, S::Red, S::Blue},    {4, S::Blue, S::Green},   {4, S::Green, S::Yellow},
        {4, S::Yellow, S::Red},  {1, S::Red, {}},          {5, S::Red, {}},        {0, S::Green, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextSide(c.side, c.players), c.next)
            << c.players << " players, after " << tagOf(c.side);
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
        {0, 57, 6, false},   // in base: only the 6 rule brings it out, not this test
        {1, 57, 1, true},    {1, 57, 6, true},   {51, 57, 6, true},  // 51 + 6 = 57 lands home
        {52, 57, 6, false},  {55, 57, 2, true},  {55, 57, 3, false}, {56, 57, 1, true},
        {56, 57, 2, false},  {57, 57, 1, false},  // finished: never again
    };
    for (const Case& c : cases)
        EXPECT_EQ(mayMoveOnPath(c.s, c.c, c.d), c.may) << "s=" << c.s << " d=" << c.d;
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
        if (c.level == 10) EXPECT_NEAR(double(picked[0]) / draws, 0.5, 0.03);
        else EXPECT_NEAR(double(picked[1]) / (picked[1] + picked[3]), 0.5, 0.03);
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
