#include <gtest/gtest.h>

#include <set>

#include "board_fixture.hpp"
#include "game/pawn_token.hpp"
#include "platform/motion/motion_path.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

namespace test {
namespace {

Vec3 safeHouseOf(BoardMatch& m, Side side) { return m.square(side, 51).position(); }

void moveAlong(BoardMatch& m, SceneObject& token, std::vector<Vec3> points) {
    TweenRequest r;
    r.target = &token;
    r.points = std::move(points);
    r.speed = 125;
    m.runtime().tweens().start(r, m.now());
    ASSERT_TRUE(m.runUntil([&] { return m.runtime().tweens().idle(); }));
}

// The cue depends on touch: once for each "Safe House" passed over, nothing for other squares or
// for objects of that name without the "blocks" tag.
TEST(PawnToken, SafeHouseCueForEverySafeHousePassed) {
    BoardMatch m({.players = 4});
    SceneObject& token = m.token(m.pawn(Side::Red, 0));
    moveAlong(m, token, {safeHouseOf(m, Side::Red), safeHouseOf(m, Side::Blue)});
    EXPECT_EQ(m.session().sounds(), (std::vector<std::string>{"safe-house", "safe-house"}));
    EXPECT_EQ(m.pawn(Side::Red, 0).square, "none") << "contacts never write the record";

    SceneObject& untagged = m.runtime().createObject("Safe House");
    untagged.setPosition({270, 900});
    untagged.addComponent<TriggerBox>().size = {36, 36};
    token.setPosition({100, 900});  // below the board: no square on the way
    m.wait(m.frame());
    moveAlong(m, token, {{270, 900}});
    EXPECT_EQ(m.session().sounds().size(), 2u);
}

// Every move a pawn can make, by the geometry of its curve: the token's box touches its own side's
// safe house exactly when the move enters the home column, and never another side's. (A
// curve cutting a corner near another side's home column would play the cue for nothing.)
TEST(PawnToken, OnlyEnteringTheHomeColumnTouchesASafeHouse) {
    BoardMatch m({.players = 4});
    GameScript& g = m.board();
    const float reach = (12 + 36) / 2.0f;  // token box and safe-house box half sizes
    auto touches = [&](const MotionPath& path, Vec3 box) {
        for (int k = 1; k <= 2000; ++k) {
            Vec3 p = path.at(k / 2000.0);
            if (std::abs(p.x - box.x) < reach && std::abs(p.y - box.y) < reach) return true;
        }
        return false;
    };
    for (Side side : kAllSides) {
        const auto& path = g.sideOf(side).movementBlocks;
        for (int s = 0; s < 57; ++s) {
            for (int d = 1; d <= 6 && s + d <= 57; ++d) {
                if (s == 0 && d != 6) continue;
                Vec3 from = s == 0 ? g.pawnsOf(side)[0].basePos : path[s - 1]->position();
                std::vector<Vec3> points;
                if (s == 0)
                    points.push_back(path[0]->position());
                else
                    for (int i = s; i < s + d; ++i) points.push_back(path[i]->position());
                MotionPath motion = points.size() < 2 ? MotionPath::straight(from, points[0])
                                                      : MotionPath::catmullRom(from, points);
                for (Side other : kAllSides) {
                    if (other == side && s - 1 == 51) continue;  // starts on it: no new contact
                    bool expected = other == side && s != 0 && s <= 51 && s + d - 1 >= 51;
                    EXPECT_EQ(touches(motion, safeHouseOf(m, other)), expected)
                        << tagOf(side) << " s=" << s << " d=" << d << " near " << tagOf(other);
                }
            }
        }
    }
}

TEST(PawnToken, NudgeMovesSidewaysByAWholeNumberFromMinusTenToNine) {
    BoardMatch m;
    SceneObject& token = m.token(m.pawn(Side::Green, 2));
    PawnTokenScript* script = token.getComponent<PawnTokenScript>();
    ASSERT_NE(script, nullptr);
    std::set<int> seen;
    for (int k = 0; k < 2000; ++k) {
        const Vec3 before = token.localPosition();
        script->invoke("movePawnaLittle");
        const Vec3 after = token.localPosition();
        EXPECT_EQ(after.y, before.y);
        EXPECT_EQ(after.z, before.z);
        const float dx = after.x - before.x;
        EXPECT_EQ(dx, std::round(dx));
        seen.insert(static_cast<int>(std::round(dx)));
        token.setLocalPosition(before);
    }
    EXPECT_EQ(*seen.begin(), -10);
    EXPECT_EQ(*seen.rbegin(), 9);
    EXPECT_EQ(seen.size(), 20u) << "0 included";
}

// Each token's component, made under its own name, knows its pawn and keeps that pawn's square
// in its board's table.
TEST(PawnToken, EachTokenKeepsItsOwnPawnsSquare) {
    BoardMatch m;
    for (PawnEntry& p : m.board().pawns) {
        auto* token = m.token(p).getComponent<PawnTokenScript>();
        ASSERT_NE(token, nullptr) << p.pawnName;
        EXPECT_EQ(token->pawn, p.index) << p.pawnName;
        EXPECT_EQ(token->square, &p.square) << p.pawnName;
    }
    auto made = m.runtime().registry().make("GreenPlayerIII_Script");
    ASSERT_NE(dynamic_cast<PawnTokenScript*>(made.get()), nullptr);
    EXPECT_EQ(static_cast<PawnTokenScript&>(*made).pawn, pawnIndex(Side::Green, 2));
}

// Two boards in one process: what a pawn moves onto in one is not where the other's stands.
TEST(PawnToken, TwoBoardsKeepTheirOwnSquares) {
    BoardMatch one({.players = 4}), two({.players = 4});
    one.place(one.pawn(Side::Blue, 1), 5);
    EXPECT_EQ(one.pawn(Side::Blue, 1).square, one.square(Side::Blue, 4).name);
    EXPECT_EQ(two.pawn(Side::Blue, 1).square, "none");
    two.place(two.pawn(Side::Blue, 1), 9);
    EXPECT_EQ(one.pawn(Side::Blue, 1).square, one.square(Side::Blue, 4).name);
}

}  // namespace
}  // namespace test
