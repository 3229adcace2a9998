// A resumed match carries on at the hand-over its save was made at, with the board's sides and
// its mover as the save names them: the capture step of that hand-over still sends home the
// pawn the last move landed on.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "board_fixture.hpp"
#include "game/match_save.hpp"
#include "support/files.hpp"
#include "support/session.hpp"

namespace test {
namespace {

using nlohmann::json;

std::unique_ptr<Session> start(const std::string& dataDir, bool autoplay = false) {
    return startPastTheSplash(dataDir, 3, autoplay);
}

// A four-player match against the computer saved at the hand-over after red's first pawn walked
// onto the square of blue's second; every other pawn in its base.
json aSaveAfterALanding(const std::string& dataDir, int redSteps, int blueSteps, const std::string& square) {
    {
        auto s = start(dataDir, true);
        s->tap("vsAISelect");
        s->tap("four_player_AI");
        s->wait(30);
    }
    json save = json::parse(slurp(dataDir + "/match.json"));
    for (const char* tag : {"RED", "GREEN", "BLUE", "YELLOW"}) {
        save["steps"][tag] = {0, 0, 0, 0};
        save["squares"][tag] = {"none", "none", "none", "none"};
        save["inHouse"][tag] = 0;
    }
    save["steps"]["RED"][0] = redSteps;
    save["squares"]["RED"][0] = square;
    save["steps"]["BLUE"][1] = blueSteps;
    save["squares"]["BLUE"][1] = square;
    save["winners"] = json::array();
    save["finishedShown"] = json::array();
    save["playerTurn"] = "BLUE";
    save["lastRolledPlayer"] = "RED";
    save["currentPlayerName"] = "RED PLAYER I";
    save["currentPlayer"] = "none";
    save["dice"] = 3;
    return save;
}

// The save written into the data folder, and a fresh session that continues it.
std::unique_ptr<Session> resume(TempDir& data, const json& save) {
    {
        std::ofstream out(data.file("match.json"), std::ios::binary);
        out << save.dump();
    }
    auto s = start(data.path());
    EXPECT_EQ(s->state()["resumable"], true);
    s->tap("ContinueMatch");
    s->wait(0.5);
    return s;
}

TEST(MatchResume, TheMoverOfTheSaveCapturesAtTheResumedHandOver) {
    // Red's square 20 is blue's 7: the loop is shared, blue's start 13 squares after red's.
    std::string square;
    {
        BoardMatch m({.players = 4});
        square = m.square(Side::Red, 19).name;
        ASSERT_EQ(&m.square(Side::Blue, 6), &m.square(Side::Red, 19));
    }
    ASSERT_NE(square, "Star");
    struct Case {
        const char* mover;  // the save's currentPlayerName
        bool captured;
    };
    const Case cases[] = {{"RED PLAYER I", true}, {"none", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mover);
        TempDir data;
        json save = aSaveAfterALanding(data.path(), 20, 7, square);
        save["currentPlayerName"] = c.mover;
        if (std::string(c.mover) == "none") save["lastRolledPlayer"] = "none";
        auto s = resume(data, save);
        const json state = s->state();
        ASSERT_EQ(state["scene"], "Ludo");
        EXPECT_EQ(state["steps"]["RED"][0], 20);
        EXPECT_EQ(state["steps"]["BLUE"][1], c.captured ? 0 : 7);
        // The capturing side keeps the turn; otherwise it stays with blue, as saved.
        EXPECT_EQ(state["playerTurn"], c.captured ? "RED" : "BLUE");
        const std::vector<std::string> sounds = s->sounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "dismissal"), c.captured ? 1 : 0);
    }
}

// The sides finished so far stay finished, listed in their order, their overlays shown.
TEST(MatchResume, TheWinnersSoFarAreKept) {
    TempDir data;
    json save = aSaveAfterALanding(data.path(), 20, 7, "none");
    save["currentPlayerName"] = "none";
    for (const char* tag : {"YELLOW", "GREEN"}) {
        save["steps"][tag] = {57, 57, 57, 57};
        save["inHouse"][tag] = 4;
    }
    save["winners"] = {"YELLOW", "GREEN"};
    save["finishedShown"] = {"GREEN", "YELLOW"};
    auto s = resume(data, save);
    const json state = s->state();
    ASSERT_EQ(state["scene"], "Ludo");
    EXPECT_EQ(state["winners"], json({"YELLOW", "GREEN"}));
    EXPECT_EQ(state["inHouse"]["GREEN"], 4);
    // The resumed hand-over saves again: the board gives back what it took.
    const json again = json::parse(slurp(data.file("match.json")));
    for (const char* key : {"steps", "squares", "inHouse", "winners", "finishedShown", "playerTurn",
                            "lastRolledPlayer", "currentPlayerName"})
        EXPECT_EQ(again[key], save[key]) << key;
}

// The save of a match's first hand-over, before any roll was offered by one, resumes: nobody's
// roll and nobody's move are written as the reader takes them.
TEST(MatchResume, TheFirstHandOversSaveReadsBack) {
    BoardMatch m({.players = 2, .dice = {3}});
    ASSERT_TRUE(m.tap("DiceRoll"));
    m.wait(1.5);  // no pawn can use a 3: the turn passes at once, and the hand-over saves
    const std::string text = slurp(m.session().dataDir() + "/match.json");
    SavedMatch back;
    std::string why;
    ASSERT_TRUE(decodeMatch(text, m.board().pathLengths(), back, why)) << why << "\n" << text;
    EXPECT_EQ(back.playerTurn, "GREEN");
    EXPECT_EQ(back.lastRolledPlayer, "none");
    EXPECT_EQ(back.currentPlayerName, "none");
}

}  // namespace
}  // namespace test
