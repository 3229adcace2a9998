// The die players are asked to trust: a large fixed sample from the board's own die generator,
// checked against a fair die with chi-square tests at a fixed seed (so they never flake), and
// the rolls of a match unchanged by the computer's level.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "board_fixture.hpp"
#include "game/match_settings.hpp"

namespace test {
namespace {

constexpr int kDraws = 600000;

double chiSquare(const std::vector<double>& observed, const std::vector<double>& expected) {
    double sum = 0;
    for (std::size_t k = 0; k < observed.size(); ++k) {
        const double d = observed[k] - expected[k];
        sum += d * d / expected[k];
    }
    return sum;
}

// Draws from the die of a started board, as its roll does.
std::vector<int> drawFromBoardDie(std::uint64_t seed) {
    BoardMatch match(MatchSetup{.players = 4, .seed = seed});
    std::vector<int> faces(kDraws);
    for (int& f : faces) f = match.board().randomNo->next(1, 7);
    return faces;
}

TEST(Fairness, EachFaceComesUpASixthOfTheTime) {
    const std::vector<int> faces = drawFromBoardDie(20261225);
    std::vector<double> counts(6, 0);
    for (int f : faces) {
        ASSERT_GE(f, 1);
        ASSERT_LE(f, 6);
        ++counts[static_cast<std::size_t>(f - 1)];
    }
    // 5 degrees of freedom: a fair die exceeds 20.515 once in a thousand samples.
    EXPECT_LT(chiSquare(counts, std::vector<double>(6, kDraws / 6.0)), 20.515);
}

TEST(Fairness, RunsOfSixesAreAsLongAsAFairDieMakesThem) {
    const std::vector<int> faces = drawFromBoardDie(20261226);
    // Each maximal run of sixes, by length 1, 2, 3 and 4 or more. A fair die ends a run with
    // each roll at 5/6: a run has length k with probability (5/6)(1/6)^(k-1).
    std::vector<double> runs(4, 0);
    int length = 0;
    for (int f : faces) {
        if (f == 6) {
            ++length;
            continue;
        }
        if (length > 0) ++runs[static_cast<std::size_t>(std::min(length, 4) - 1)];
        length = 0;
    }
    double total = 0;
    for (double r : runs) total += r;
    const double p1 = 5.0 / 6, p2 = p1 / 6, p3 = p2 / 6, p4 = 1 - p1 - p2 - p3;
    ASSERT_GT(total * p4, 100) << "enough long runs to judge";
    // 3 degrees of freedom: a fair die exceeds 16.266 once in a thousand samples.
    EXPECT_LT(chiSquare(runs, {total * p1, total * p2, total * p3, total * p4}), 16.266);
}

TEST(Fairness, ASixIsFollowedByASixAsOftenAsByAnyFace) {
    const std::vector<int> faces = drawFromBoardDie(20261227);
    std::vector<double> afterSix(6, 0);
    for (std::size_t i = 1; i < faces.size(); ++i)
        if (faces[i - 1] == 6) ++afterSix[static_cast<std::size_t>(faces[i] - 1)];
    double total = 0;
    for (double c : afterSix) total += c;
    EXPECT_LT(chiSquare(afterSix, std::vector<double>(6, total / 6)), 20.515);
}

// The die of a computer match, roll by roll, at a computer level.
std::vector<int> rollsAtLevel(int level) {
    BoardMatch match(MatchSetup{.players = 4, .computer = true, .seed = 5, .autoplay = true});
    MatchSettings::of(match.runtime()).AILevel = level;
    std::vector<int> rolls;
    int seen = 0;
    match.session().headless().afterFrame = [&](Runtime&) {
        GameScript* board = match.session().find<GameScript>();
        if (!board) return;
        int total = 0;
        for (int c : board->rolled) total += c;
        if (total > seen) rolls.push_back(board->selectDiceNumAnimation);
        seen = total;
    };
    match.wait(300);
    return rolls;
}

TEST(Fairness, TheComputersLevelChangesItsChoicesNeverTheRolls) {
    const std::vector<int> easy = rollsAtLevel(1), hard = rollsAtLevel(10);
    const std::size_t n = std::min(easy.size(), hard.size());
    ASSERT_GT(n, 100u);
    EXPECT_TRUE(std::equal(easy.begin(), easy.begin() + static_cast<long>(n), hard.begin()));
}

}  // namespace
}  // namespace test
