#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "board_fixture.hpp"
#include "game/pawn_token.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/scene_object.hpp"

namespace test {
namespace {

// Which tokens, die markers and frames a match starts with, for each number of players.
TEST(BoardSetup, ShowsTheSidesInPlay) {
    struct Case {
        int players;
        std::vector<Side> shown;
    };
    const Case cases[] = {
        {2, {Side::Red, Side::Green}},
        {3, {Side::Red, Side::Blue, Side::Yellow}},
        {4, {Side::Red, Side::Green, Side::Blue, Side::Yellow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " players");
        BoardMatch m({.players = c.players, .viaMenu = true});
        GameScript& g = m.board();
        auto inCase = [&](Side s) { return std::find(c.shown.begin(), c.shown.end(), s) != c.shown.end(); };
        for (const PawnSlot& p : pawnSlots()) {
            EXPECT_EQ(m.token(p).activeSelf(), inCase(p.side)) << p.pawnName;
            EXPECT_FALSE(m.border(p).activeSelf()) << p.pawnName;
            // Saved for hidden pawns too.
            EXPECT_EQ(g.pawns[p.index].basePos, m.token(p).position()) << p.pawnName;
        }
        for (const SideSlot& s : sideSlots()) {
            EXPECT_EQ(g.sideOf(s.side).diceRef->activeSelf(), inCase(s.side)) << s.tag;
            EXPECT_EQ(g.sideOf(s.side).frame->activeSelf(), s.side == Side::Red) << s.tag;
            EXPECT_FALSE(g.sideOf(s.side).screen->activeSelf()) << s.tag;
        }
        EXPECT_EQ(g.playerTurn, Side::Red);
        EXPECT_TRUE(g.DiceRollButton->interactable);
        EXPECT_TRUE(g.RollImageObjectRef->activeSelf());
        EXPECT_EQ(g.RollImageObjectRef->image->sprite, g.RollImageRollRef);
        EXPECT_FALSE(g.DiceImageObjRef->activeSelf());
        EXPECT_EQ(m.runtime().display().vSyncCount, 1);
        EXPECT_EQ(m.runtime().display().targetFrameRate, 30);
        // The advertising manager, kept from the menu, is asked for the banner.
        bool banner = false;
        for (auto& r : m.session().records("ad"))
            banner = banner || (r["call"] == "banner" && r["tag"] == "LudoBanner");
        EXPECT_TRUE(banner);
        EXPECT_EQ(eventsNamed(m.session().records(), "Game_Started"),
                  std::vector<nlohmann::json>{
                      nlohmann::json::parse("[[\"Players\",\"" + std::to_string(c.players) + "\"]]")});
    }
}

// Only four players put the die at red's corner at start; the start is run again here on a die
// moved away, since the scene itself already keeps it beside red.
TEST(BoardSetup, PlacesTheDieAtRedsCornerWithFourPlayersOnly) {
    for (int players : {2, 3, 4}) {
        BoardMatch m({.players = players});
        GameScript& g = m.board();
        g.diceRoll->setPosition({1, 2, 0});
        g.Start();
        Vec3 expected = players == 4 ? g.sideOf(Side::Red).diceRollPos->position() : Vec3{1, 2, 0};
        EXPECT_EQ(g.diceRoll->position(), expected) << players << " players";
    }
}

TEST(BoardSetup, WithoutAnInitialisedAnalyticsClientTheStartReportsNothing) {
    BoardMatch m({.players = 3});  // straight into the board: the menu never initialised it
    EXPECT_TRUE(m.session().eventNames().empty());
    EXPECT_EQ(m.board().playerTurn, Side::Red);
    EXPECT_FALSE(m.token(m.pawn(Side::Green, 0)).activeSelf());
}

TEST(BoardSetup, AnOutOfRangePlayerCountGetsOnlyTheCommonSteps) {
    BoardMatch m({.players = 0});
    GameScript& g = m.board();
    for (const PawnSlot& p : pawnSlots()) EXPECT_TRUE(m.token(p).activeSelf()) << p.pawnName;
    for (const SideSlot& s : sideSlots())
        EXPECT_EQ(g.sideOf(s.side).diceRef->activeSelf(), s.side == Side::Red);
    EXPECT_EQ(g.playerTurn, Side::Red);
}

TEST(BoardSetup, CollidersAreLookedUpAndNeverChanged) {
    BoardMatch m;
    GameScript& g = m.board();
    for (const PawnSlot& p : pawnSlots()) {
        ASSERT_NE(g.pawns[p.index].box, nullptr);
        EXPECT_EQ(g.pawns[p.index].box, m.token(p).trigger) << p.pawnName;
    }
    Size2 before = g.pawns[0].box->size;
    g.enableDisableCollider(false);
    g.enableDisableCollider(true);
    EXPECT_EQ(g.pawns[0].box->size.w, before.w);
    EXPECT_TRUE(m.token(m.pawn(Side::Red, 0)).trigger->gameObject().activeSelf());
}

// The squares belong to the board: a board started after another, in the same session, reads
// "none" for every pawn, also for those not in play, whose tokens never start.
TEST(BoardSetup, CurrentSquaresReadNoneAtEveryStart) {
    BoardMatch m({.players = 2});
    for (PawnEntry& p : m.board().pawns) p.square = "Square 09";
    GameScript* old = &m.board();
    m.runtime().loadScene("Ludo");
    m.wait(m.frame());
    ASSERT_NE(&m.board(), old);
    for (const PawnEntry& p : m.board().pawns) EXPECT_EQ(p.square, "none") << p.pawnName;
}

// The board scene as generated: four colour paths of 57 squares sharing the loop, square names
// that identify squares, and the "Safe House" triggers off every path.
TEST(BoardScene, ColourPathsAndSquareNames) {
    BoardMatch m;
    GameScript& g = m.board();
    std::map<std::string, const SceneObject*> byName;
    std::set<const SceneObject*> all;
    for (const SideSlot& s : sideSlots()) {
        const auto& path = g.sideOf(s.side).movementBlocks;
        ASSERT_EQ(path.size(), 57u) << s.tag;
        for (const SceneObject* sq : path) {
            EXPECT_EQ(sq->tag, "blocks");
            ASSERT_NE(sq->trigger, nullptr);
            EXPECT_NE(sq->name, "Safe House");
            all.insert(sq);
            if (sq->name == "Star") continue;
            auto [it, fresh] = byName.emplace(sq->name, sq);
            EXPECT_TRUE(fresh || it->second == sq) << "two squares named " << sq->name;
        }
        // Home-column and home squares belong to the side alone.
        for (std::size_t k = 51; k < 57; ++k) {
            for (const SideSlot& o : sideSlots()) {
                if (o.side == s.side) continue;
                for (const SceneObject* sq : g.sideOf(o.side).movementBlocks) EXPECT_NE(sq, path[k]);
            }
        }
    }
    EXPECT_EQ(all.size(), 52u + 4 * 6);
    int stars = 0;
    for (const SceneObject* sq : all) stars += sq->name == "Star";
    EXPECT_EQ(stars, 8);
    // Sides enter the loop 13 squares apart in the turn order red, blue, green, yellow.
    const auto& red = g.sideOf(Side::Red).movementBlocks;
    EXPECT_EQ(g.sideOf(Side::Blue).movementBlocks[0], red[13]);
    EXPECT_EQ(g.sideOf(Side::Green).movementBlocks[0], red[26]);
    EXPECT_EQ(g.sideOf(Side::Yellow).movementBlocks[0], red[39]);
    EXPECT_EQ(red[0]->name, "Star");
    EXPECT_EQ(red[8]->name, "Star");
    int safeHouses = 0;
    for (SceneObject* o : m.runtime().objects()) {
        if (o->name != "Safe House") continue;
        ++safeHouses;
        EXPECT_EQ(o->tag, "blocks");
        EXPECT_EQ(all.count(o), 0u);
        bool overAHomeColumnStart = false;
        for (const SideSlot& s : sideSlots())
            overAHomeColumnStart =
                overAHomeColumnStart || g.sideOf(s.side).movementBlocks[51]->position() == o->position();
        EXPECT_TRUE(overAHomeColumnStart);
    }
    EXPECT_EQ(safeHouses, 4);
}

}  // namespace
}  // namespace test
