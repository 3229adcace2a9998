#include <gtest/gtest.h>

#include <cmath>

#include "board_fixture.hpp"
#include "platform/motion/motion_path.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/scene_object.hpp"

namespace test {
namespace {

// The time of the first frame at or after t: when anything due at t happens.
double frameAtOrAfter(double t, int fps = 60) { return std::ceil(t * fps - 1e-6) / fps; }

// One person's turn and one computer turn, timed against the turn cycle: hand-over 0.2 s after a
// motion ends, the computer's roll 0.5 s after the hand-over, eligibility 1 s after a roll, a lone
// or computer pawn moving 0.5 s after that, each motion lasting its length over 125.
TEST(TurnCycle, TimingsOfATurn) {
    BoardMatch m({.players = 2, .computer = true, .dice = {6, 2, 3}});
    GameScript& g = m.board();
    const PawnSlot& red = m.pawn(Side::Red, 0);
    std::vector<double> handOvers;
    int lastDice = 0;
    m.session().headless().afterFrame = [&](Runtime& rt) {
        if (lastDice != 0 && g.selectDiceNumAnimation == 0) handOvers.push_back(rt.now());
        lastDice = g.selectDiceNumAnimation;
    };

    // Red rolls 6 at t0 and chooses between four pawns in base.
    const double t0 = m.now();
    ASSERT_TRUE(m.tap("DiceRoll"));
    m.wait(1.0);
    EXPECT_EQ(m.highlighted().size(), 4u);
    const Vec3 base = m.token(red).position(), square0 = m.square(Side::Red, 0).position();
    ASSERT_TRUE(m.tap("RED PLAYER I"));
    const double entryEnd = frameAtOrAfter(t0 + 1.0 + distance(base, square0) / 125.0);
    const double handOver1 = frameAtOrAfter(entryEnd + 0.2);
    ASSERT_TRUE(m.runUntil([&] { return !handOvers.empty(); }, 5));
    EXPECT_NEAR(handOvers[0], handOver1, 1e-6);
    EXPECT_EQ(g.playerTurn, Side::Red) << "the 6 keeps the turn";
    EXPECT_TRUE(g.DiceRollButton->interactable);

    // Red rolls 2: one candidate, which moves by itself along the curve.
    ASSERT_TRUE(m.tap("DiceRoll"));
    const double walkStart = frameAtOrAfter(handOver1 + 1.0 + 0.5);
    const double curve = MotionPath::catmullRom(
                             square0, {m.square(Side::Red, 1).position(), m.square(Side::Red, 2).position()})
                             .length();
    const double walkEnd = frameAtOrAfter(walkStart + curve / 125.0);
    const double handOver2 = frameAtOrAfter(walkEnd + 0.2);
    ASSERT_TRUE(m.runUntil([&] { return handOvers.size() == 2; }, 10));
    EXPECT_NEAR(handOvers[1], handOver2, 1e-6);
    ASSERT_EQ(m.cueTimes("player").size(), 2u);
    EXPECT_NEAR(m.cueTimes("player")[1], walkStart, 1e-6);
    EXPECT_EQ(g.playerTurn, Side::Green);
    EXPECT_FALSE(g.DiceRollButton->interactable);
    EXPECT_EQ(g.RollImageObjectRef->image->sprite, g.AIImageRollRef);
    EXPECT_EQ(g.diceRoll->position(), g.sideOf(Side::Green).diceRollPos->position());

    // Green, the computer, rolls 3 by itself and cannot use it: the turn comes back to red.
    const double greenRoll = frameAtOrAfter(handOver2 + 0.5);
    const double pass = frameAtOrAfter(greenRoll + 1.0);
    const double handOver3 = frameAtOrAfter(pass + 0.2);
    ASSERT_TRUE(m.runUntil([&] { return handOvers.size() == 3; }, 10));
    ASSERT_EQ(m.cueTimes("dice").size(), 3u);
    EXPECT_NEAR(m.cueTimes("dice")[2], greenRoll, 1e-6);
    EXPECT_NEAR(handOvers[2], handOver3, 1e-6);
    EXPECT_EQ(g.playerTurn, Side::Red);
    EXPECT_TRUE(g.DiceRollButton->interactable);
    EXPECT_EQ(g.RollImageObjectRef->image->sprite, g.RollImageRollRef);
}

// The face animation: eight rolling frames 0.08 s apart from the roll, then the face of the value.
TEST(TurnCycle, DieFaceAnimation) {
    BoardMatch m({.players = 4, .dice = {5}, .fps = 1000});
    GameScript& g = m.board();
    std::vector<std::pair<double, std::string>> shown;
    m.session().headless().afterFrame = [&](Runtime& rt) {
        if (!g.DiceImageObjRef->activeSelf()) return;
        const std::string& s = g.diceImageRef->sprite.name;
        if (shown.empty() || shown.back().second != s) shown.emplace_back(rt.now(), s);
    };
    ASSERT_TRUE(m.tap("DiceRoll"));
    EXPECT_EQ(g.diceImageRef->sprite.name, "dice_roll_1");
    EXPECT_FALSE(g.DiceRollButton->interactable);
    EXPECT_FALSE(g.RollImageObjectRef->activeSelf());
    EXPECT_TRUE(g.DiceImageObjRef->activeSelf());
    EXPECT_EQ(g.selectDiceNumAnimation, 5) << "stored before the animation begins";
    EXPECT_FALSE(m.tap("DiceRoll")) << "a second press during the animation does nothing";
    m.wait(1.0);
    // Rolling frame 1 showed from the roll itself; then one picture every 0.08 s.
    ASSERT_EQ(shown.size(), 8u);
    for (std::size_t k = 0; k < 7; ++k) {
        EXPECT_EQ(shown[k].second, "dice_roll_" + std::to_string(k + 2));
        EXPECT_NEAR(shown[k].first, 0.08 * double(k + 1), 0.0011);
    }
    EXPECT_EQ(shown[7].second, "dice_5");
    EXPECT_NEAR(shown[7].first, 0.64, 0.0011);
    EXPECT_EQ(m.cueTimes("dice").size(), 1u);
}

// Each value of the seeded die is equally likely; nothing outside 1 to 6 comes up.
TEST(TurnCycle, DieValuesAreUniform) {
    BoardMatch m({.players = 4});
    GameScript& g = m.board();
    std::array<int, 8> counts{};
    const int rolls = 6000;
    for (int k = 0; k < rolls; ++k) {
        int v = g.randomNo->next(1, 7);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        ++counts[static_cast<std::size_t>(v)];
    }
    for (int v = 1; v <= 6; ++v)
        EXPECT_NEAR(counts[static_cast<std::size_t>(v)] / double(rolls), 1 / 6.0, 0.02) << v;
}

// Between people every side rolls with the button, and the prompt keeps the person's picture.
TEST(TurnCycle, BetweenPeopleEverySideRollsWithTheButton) {
    BoardMatch m({.players = 4, .dice = {1, 1, 1, 1}});
    GameScript& g = m.board();
    for (Side side : {Side::Red, Side::Blue, Side::Green, Side::Yellow}) {
        EXPECT_EQ(g.playerTurn, side);
        EXPECT_TRUE(g.DiceRollButton->interactable) << tagOf(side);
        EXPECT_EQ(g.RollImageObjectRef->image->sprite, g.RollImageRollRef) << tagOf(side);
        EXPECT_EQ(g.diceRoll->position(), g.sideOf(side).diceRollPos->position());
        ASSERT_TRUE(m.tap("DiceRoll"));
        m.wait(1.2 + m.frame());
    }
    EXPECT_EQ(g.playerTurn, Side::Red);
}

// The hand-over always leaves the pawn buttons off and the highlights hidden for every side in
// play, and with the turn at "NONE" offers nothing and moves nothing.
TEST(TurnCycle, HandOverClearsSelectionsAndOffersNothingAtNone) {
    BoardMatch m({.players = 4, .computer = true});
    GameScript& g = m.board();
    for (const PawnSlot& p : pawnSlots()) {
        m.border(p).setActive(true);
        m.pawnButton(p).interactable = true;
    }
    g.playerTurn = std::nullopt;
    g.diceRoll->setPosition({5, 5, 0});
    g.DiceRollButton->interactable = false;
    g.InitializeDice();
    m.wait(0.2);
    EXPECT_TRUE(m.highlighted().empty());
    for (const PawnSlot& p : pawnSlots()) EXPECT_FALSE(m.pawnButton(p).interactable) << p.pawnName;
    EXPECT_EQ(g.diceRoll->position(), (Vec3{5, 5, 0}));
    EXPECT_TRUE(g.DiceRollButton->interactable);
    EXPECT_TRUE(g.RollImageObjectRef->activeSelf());
    EXPECT_EQ(g.RollImageObjectRef->image->sprite, g.AIImageRollRef);
    EXPECT_EQ(g.lastRolledPlayer, std::nullopt);
    EXPECT_FALSE(g.aiRolling);
    m.wait(5);
    EXPECT_TRUE(m.cueTimes("dice").empty());
}

}  // namespace
}  // namespace test
