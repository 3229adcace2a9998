#include <gtest/gtest.h>

#include "board_fixture.hpp"
#include "game/match_settings.hpp"
#include "game/pawn_token.hpp"
#include "game/winner_manager.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/scene_object.hpp"

namespace test {
namespace {

void finish(BoardMatch& m, Side side) {
    for (int i = 0; i < 4; ++i) m.place(m.pawn(side, i), 57);
    m.board().sideOf(side).totalInHouse = 4;
    m.board().playerTurn = side;
    m.handOver();
}

std::vector<nlohmann::json> events(BoardMatch& m, const std::string& name) {
    return eventsNamed(m.session().records(), name);
}
nlohmann::json params(const char* text) { return nlohmann::json::parse(text); }

// The opacity of a side's entry on the winners panel.
float alpha(BoardMatch& m, Side side) {
    WinnerManager* w = m.board().gameCompletedScreen->getComponent<WinnerManager>();
    SceneObject* entries[] = {w->redWinner, w->greenWinner, w->blueWinner, w->yellowWinner};
    return entries[static_cast<int>(side)]->opacity->alpha;
}

// The end: "Game_Completed" with the players, 1.5 s while the overlays show, then the panel with
// its title, the sides that finished at full opacity, and "Winner" with their number.
TEST(EndOfGame, WinnersPanelAfterTheMatch) {
    struct Case {
        int players;
        std::vector<Side> finishing;
        const char* title;
    };
    const Case cases[] = {
        {2, {Side::Green}, "WINNER"},
        // A three-player match ends with two sides finished: the title is plural there too.
        {3, {Side::Yellow, Side::Red}, "WINNERS"},
        {3, {Side::Blue, Side::Yellow}, "WINNERS"},
        {4, {Side::Blue, Side::Red, Side::Yellow}, "WINNERS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " players");
        BoardMatch m({.players = c.players, .viaMenu = true});
        GameScript& g = m.board();
        for (Side s : c.finishing) finish(m, s);
        const double ended = m.now();
        ASSERT_EQ(g.playerTurn, std::nullopt);
        const std::string players = "[[\"Players\",\"" + std::to_string(c.players) + "\"]]";
        EXPECT_EQ(events(m, "Game_Completed"), std::vector<nlohmann::json>{params(players.c_str())});
        EXPECT_FALSE(g.gameCompletedScreen->activeSelf());
        ASSERT_TRUE(m.runUntil([&] { return g.gameCompletedScreen->activeSelf(); }, 3));
        EXPECT_NEAR(m.now() - ended, 1.5, m.frame());
        WinnerManager* w = g.gameCompletedScreen->getComponent<WinnerManager>();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->winnerTextRef->text, c.title);
        SceneObject* entries[] = {w->redWinner, w->greenWinner, w->blueWinner, w->yellowWinner};
        std::vector<float> rows;
        for (Side s : kAllSides) {
            bool won = std::find(c.finishing.begin(), c.finishing.end(), s) != c.finishing.end();
            // A side that took no part is not listed at all, neither as a winner nor as a loser.
            SceneObject* entry = entries[static_cast<int>(s)];
            EXPECT_EQ(entry->activeInHierarchy(), isInPlay(s, c.players)) << tagOf(s);
            if (isInPlay(s, c.players)) {
                EXPECT_FLOAT_EQ(alpha(m, s), won ? 1.0f : 0.4f) << tagOf(s);
                rows.push_back(entry->position().y);
            }
        }
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.players));
        for (std::size_t k = 1; k < rows.size(); ++k)
            EXPECT_NEAR(rows[k] - rows[k - 1], 56, 0.01) << "the entries shown close up, in record order";
        const std::string count = std::to_string(c.finishing.size());
        EXPECT_EQ(events(m, "Winner"),
                  std::vector<nlohmann::json>{params(("[[\"winnerList\",\"" + count + "\"]]").c_str())});
        const nlohmann::json state = m.session().state();
        EXPECT_EQ(state["panel"], true);
        EXPECT_EQ(state["playerTurn"], "NONE");
        nlohmann::json winners = nlohmann::json::array();
        for (Side s : c.finishing) winners.push_back(tagOf(s));
        EXPECT_EQ(state["winners"], winners) << "in finishing order";
    }
}

TEST(EndOfGame, TheTitleIsSingularForOneEntryAndPluralFromTwo) {
    BoardMatch m({.players = 4});
    WinnerManager* w = m.board().gameCompletedScreen->getComponent<WinnerManager>();
    using S = Side;
    const std::pair<std::vector<Side>, const char*> cases[] = {
        {{}, "WINNER"},
        {{S::Red}, "WINNER"},
        {{S::Red, S::Blue}, "WINNERS"},  // how every three-player match ends
        {{S::Red, S::Blue, S::Green}, "WINNERS"},
        {{S::Red, S::Blue, S::Green, S::Yellow}, "WINNERS"},
    };
    for (const auto& [list, title] : cases) {
        w->setWinners(list);
        EXPECT_EQ(w->winnerTextRef->text, title) << list.size() << " entries";
    }
}

// Only the sides listed stand out, also when the panel is filled again with fewer.
TEST(EndOfGame, WinnersPanelLightsOnlyTheSidesListed) {
    BoardMatch m({.players = 4});
    WinnerManager* w = m.board().gameCompletedScreen->getComponent<WinnerManager>();
    w->setWinners({Side::Blue, Side::Yellow});
    w->setWinners({Side::Yellow});
    EXPECT_EQ(w->winnerTextRef->text, "WINNER");
    for (Side s : kAllSides) EXPECT_FLOAT_EQ(alpha(m, s), s == Side::Yellow ? 1.0f : 0.4f) << tagOf(s);
}

// Yes plays again with the same settings on a fresh record; no returns to the menu. Both ask for
// an interstitial and play the button cue.
TEST(EndOfGame, ReplayAnswers) {
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        BoardMatch m({.players = 3, .computer = true, .viaMenu = true});
        GameScript& g = m.board();
        finish(m, Side::Blue);
        m.place(m.pawn(Side::Red, 2), 30);
        finish(m, Side::Yellow);
        ASSERT_TRUE(m.runUntil([&] { return g.gameCompletedScreen->activeSelf(); }, 3));
        const std::size_t showCalls = events(m, "AdShowCalled").size();
        ASSERT_TRUE(m.tap(yes ? "yesGameCompleted" : "noGameCompleted"));
        EXPECT_EQ(events(m, "AdShowCalled").size(), showCalls + 1);
        EXPECT_EQ(m.session().sounds().back(), "button");
        EXPECT_EQ(events(m, "Replay_InGame_Action").back(),
                  params(yes ? R"([["Action","Yes"]])" : R"([["Action","No"]])"));
        m.wait(m.frame());
        EXPECT_EQ(m.runtime().sceneName(), yes ? "Ludo" : "Main Menu");
        if (!yes) continue;
        GameScript& fresh = m.board();
        EXPECT_NE(&fresh, &g);
        for (const PawnSlot& p : pawnSlots()) {
            EXPECT_EQ(fresh.pawns[p.index].steps, 0) << p.pawnName;
            EXPECT_EQ(fresh.pawns[p.index].square, "none") << p.pawnName;
        }
        EXPECT_TRUE(fresh.winnersList.empty());
        EXPECT_EQ(fresh.playerTurn, Side::Red);
        EXPECT_FALSE(m.token(m.pawn(Side::Green, 0)).activeSelf()) << "still three players";
        EXPECT_EQ(MatchSettings::of(m.runtime()).howManyPlayers, 3);
        EXPECT_TRUE(MatchSettings::of(m.runtime()).isAIActive);
    }
}

// The exit button opens the confirmation without "Exit_From_InGame_Appear"; the back key with it;
// the back key while it shows does nothing; no closes it; yes goes to the menu.
TEST(Exit, ConfirmationFromTheButtonAndTheBackKey) {
    BoardMatch m({.players = 4, .viaMenu = true});
    GameScript& g = m.board();
    const std::size_t showCalls = events(m, "AdShowCalled").size();
    ASSERT_TRUE(m.tap("ExitMethod"));
    EXPECT_TRUE(g.confirmScreen->activeSelf());
    EXPECT_TRUE(g.exitOpen);
    EXPECT_EQ(m.session().state()["exitOpen"], true);
    EXPECT_TRUE(events(m, "Exit_From_InGame_Appear").empty());
    EXPECT_EQ(m.session().sounds().back(), "button");
    EXPECT_EQ(events(m, "AdShowCalled").size(), showCalls + 1);

    const std::size_t sounds = m.session().sounds().size();
    m.session().back();
    EXPECT_EQ(m.session().sounds().size(), sounds) << "nothing while it shows";
    EXPECT_TRUE(events(m, "Exit_From_InGame_Appear").empty());
    EXPECT_TRUE(g.confirmScreen->activeSelf());

    ASSERT_TRUE(m.tap("noMethod"));
    EXPECT_FALSE(g.confirmScreen->activeSelf());
    EXPECT_FALSE(g.exitOpen);
    EXPECT_EQ(events(m, "Exit_From_InGame_Action").back(), params(R"([["Action","No"]])"));

    m.session().back();
    EXPECT_TRUE(g.confirmScreen->activeSelf());
    EXPECT_EQ(events(m, "Exit_From_InGame_Appear").size(), 1u) << "once for a held key";
    ASSERT_TRUE(m.tap("yesMethod"));
    EXPECT_EQ(events(m, "Exit_From_InGame_Action").back(), params(R"([["Action","Yes"]])"));
    m.wait(m.frame());
    EXPECT_EQ(m.runtime().sceneName(), "Main Menu");
}

// The back key while the end-of-game panel shows opens the confirmation on top of it.
TEST(Exit, BackKeyOverTheEndOfGamePanel) {
    BoardMatch m({.players = 2});
    GameScript& g = m.board();
    finish(m, Side::Red);
    ASSERT_TRUE(m.runUntil([&] { return g.gameCompletedScreen->activeSelf(); }, 3));
    m.session().back();
    EXPECT_TRUE(g.confirmScreen->activeSelf());
    EXPECT_TRUE(g.gameCompletedScreen->activeSelf());
    const auto& order = m.runtime().objects();
    auto at = [&](SceneObject* o) { return std::find(order.begin(), order.end(), o) - order.begin(); };
    EXPECT_GT(at(g.confirmScreen), at(g.gameCompletedScreen)) << "drawn over the panel";
}

// While the confirmation is open the evaluation waits; a computer roll and a computer move
// already chosen go ahead behind it.
TEST(Exit, ComputerPlayGoesOnBehindTheConfirmation) {
    BoardMatch m({.players = 2, .computer = true, .dice = {}});
    GameScript& g = m.board();
    const PawnSlot& green = m.pawn(Side::Green, 0);
    m.place(green, 10);
    g.playerTurn = Side::Green;
    m.handOver();
    m.queueDice({3, 4});
    ASSERT_TRUE(m.tap("ExitMethod"));
    m.wait(0.5);
    EXPECT_EQ(m.cueTimes("dice").size(), 1u) << "the computer rolls behind the confirmation";
    m.wait(3);
    EXPECT_TRUE(m.highlighted().empty()) << "the evaluation waits";
    EXPECT_EQ(m.steps(green), 10);
    ASSERT_TRUE(m.tap("noMethod"));
    ASSERT_TRUE(m.runUntil([&] { return !m.highlighted().empty(); }, 3));
    // Opened again once the choice routine is pending: the move still goes ahead.
    ASSERT_TRUE(m.tap("ExitMethod"));
    ASSERT_TRUE(m.runUntil([&] { return m.steps(green) == 13; }, 1));
    EXPECT_TRUE(g.exitOpen);
}

}  // namespace
}  // namespace test
