/*
 * Runs the game program headless with a script of commands as its input and judges it only by its
 * exit status and printed records. The output is read as one JSON object per line, from which the
 * state records are picked in order, so the nth snapshot belongs to the nth `state` command. One
 * test follows a single scripted roll and move through three snapshots. The other plays an
 * automatic match twice and compares the raw output before looking at its final state.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "support/session.hpp"

namespace test {
namespace {

// Parsing throws on a line that is not JSON, which fails the calling test, so stray text in the
// output does not go unnoticed.
std::vector<nlohmann::json> statesOf(const std::string& transcript) {
    std::vector<nlohmann::json> out;
    std::istringstream in(transcript);
    std::string line;
    while (std::getline(in, line)) {
        auto r = nlohmann::json::parse(line);
        if (r["kind"] == "state") out.push_back(r);
    }
    return out;
}

// The board's state record through the real program, from the menu, with scripted dice.
TEST(BoardHeadless, StateRecordThroughAMatchFromTheMenu) {
    TempDir dir;
    // Each `state` comes after a wait, so the snapshot shows the settled result of the tap before
    // it.
    const std::string script =
        "tap AdSplash\ntap vsAISelect\ntap four_player_AI\nwait 0.1\nstate\n"
        "tap DiceRoll\nwait 1\nstate\n"
        "tap RED PLAYER II\nwait 3\nstate\n";
    // The script rolls once, so the 6 at the head of the queue is the value the second snapshot
    // shows.
    ProgramResult r =
        runLudo({"--headless", "--data-dir", dir.path(), "--seed", "5", "--dice", "6,3"}, script);
    ASSERT_EQ(r.status, 0) << r.err;
    auto states = statesOf(r.out);
    // The count is asserted before the snapshots are indexed.
    ASSERT_EQ(states.size(), 3u);
    const auto& start = states[0];
    EXPECT_EQ(start["scene"], "Ludo");
    EXPECT_EQ(start["playerTurn"], "RED");
    EXPECT_EQ(start["dice"], 0);
    EXPECT_EQ(start["steps"]["BLUE"], nlohmann::json::parse("[0,0,0,0]"));
    EXPECT_EQ(start["inHouse"]["YELLOW"], 0);
    EXPECT_EQ(start["winners"], nlohmann::json::array());
    EXPECT_EQ(start["highlighted"], nlohmann::json::array());
    EXPECT_EQ(start["rollable"], true);
    EXPECT_EQ(start["exitOpen"], false);
    EXPECT_EQ(start["panel"], false);

    EXPECT_EQ(states[1]["dice"], 6);
    // With a 6 all four pawns in base may leave, so the roll stays closed until one of them is
    // chosen.
    EXPECT_EQ(states[1]["rollable"], false);
    EXPECT_EQ(states[1]["highlighted"],
              nlohmann::json::parse(R"(["RED PLAYER I","RED PLAYER II","RED PLAYER III","RED PLAYER IV"])"));

    // The entry move kept the turn; red's roll is offered again.
    EXPECT_EQ(states[2]["steps"]["RED"], nlohmann::json::parse("[0,1,0,0]"));
    EXPECT_EQ(states[2]["playerTurn"], "RED");
    EXPECT_EQ(states[2]["rollable"], true);
    // The die value returns to 0 once the move is over, as before the first roll.
    EXPECT_EQ(states[2]["dice"], 0);
}

// Same seed, same script: the same autoplayed match, byte for byte.
TEST(BoardHeadless, AutoplayIsReproducible) {
    const std::string script = "tap AdSplash\ntap vsFriendsSelect\ntap three_player\nwait 240\nstate\n";
    std::string first;
    for (int run = 0; run < 2; ++run) {
        // A new directory for each run keeps anything the first one stored from influencing the
        // second.
        TempDir dir;
        ProgramResult r =
            runLudo({"--headless", "--data-dir", dir.path(), "--seed", "77", "--autoplay"}, script);
        ASSERT_EQ(r.status, 0) << r.err;
        if (run == 0)
            first = r.out;
        else
            EXPECT_EQ(r.out, first);
    }
    auto states = statesOf(first);
    ASSERT_EQ(states.size(), 1u);
    int moved = 0;
    for (auto& [side, steps] : states[0]["steps"].items())
        for (auto& s : steps) moved += s.get<int>();
    // Two runs in which nothing happened would also match, so some pawn must have left its base by
    // the end.
    EXPECT_GT(moved, 0);
}

}  // namespace
}  // namespace test
