// The match that survives the game being killed: saved at every hand-over, offered by the menu's
// continue button, resumed so that it plays on exactly as the uninterrupted match; gone after a
// new match, the exit's yes and the match's end; a damaged or unfitting save offers nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/match_save.hpp"
#include "support/files.hpp"
#include "support/session.hpp"

namespace test {
namespace {

using nlohmann::json;

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// A headless "process" on a data folder: a fresh session, as a new start of the game.
std::unique_ptr<Session> start(const std::string& dataDir, std::uint64_t seed = 3, bool autoplay = true) {
    return startPastTheSplash(dataDir, seed, autoplay);
}

void startMatch(Session& s, int players, bool computer) {
    static const char* kButtons[] = {"two_player", "three_player", "four_player"};
    s.tap(computer ? "vsAISelect" : "vsFriendsSelect");
    s.tap(std::string(kButtons[players - 2]) + (computer ? "_AI" : ""));
}

// The records after `from`, with their times made relative to `from`.
std::vector<json> after(const std::vector<json>& records, double from) {
    std::vector<json> out;
    for (json r : records) {
        const double t = r["t"];
        // The state records are the test's own questions, asked at different moments.
        if (t <= from + 1e-9 || r["kind"] == "quit" || r["kind"] == "state") continue;
        r["t"] = t - from;
        out.push_back(r);
    }
    return out;
}

struct Kind {
    int players;
    bool computer;
};

class Resume : public ::testing::TestWithParam<Kind> {};

// A match killed some way in and resumed plays on as the match never interrupted: the same
// records, one for one, at times shifted by one constant, through the match's end and the next.
TEST_P(Resume, PlaysOnAsTheUninterruptedMatch) {
    const Kind k = GetParam();
    const double killedAt = 100 + 40 * k.players + (k.computer ? 15 : 0), horizon = 2400;
    TempDir whole, killed;

    // One session after the other, each on its own data folder.
    std::vector<json> whole_;
    {
        auto uninterrupted = start(whole.path());
        startMatch(*uninterrupted, k.players, k.computer);
        uninterrupted->wait(killedAt + horizon);
        whole_ = uninterrupted->records();
    }

    {
        auto first = start(killed.path());
        startMatch(*first, k.players, k.computer);
        first->wait(killedAt);
        ASSERT_TRUE(first->state()["scene"] == "Ludo");
    }  // gone without quitting, as a killed process
    const json save = json::parse(slurp(killed.file("match.json")));
    const double savedAt = save["savedAt"];

    auto resumed = start(killed.path());
    EXPECT_EQ(resumed->state()["resumable"], true);
    resumed->tap("ContinueMatch");
    resumed->wait(0.05);
    const json state = resumed->state();
    ASSERT_EQ(state["scene"], "Ludo");
    EXPECT_EQ(state["steps"], save["steps"]);
    EXPECT_EQ(state["inHouse"], save["inHouse"]);
    EXPECT_EQ(state["playerTurn"], save["playerTurn"]);
    resumed->wait(horizon);

    double boardStart = -1;
    for (const json& r : resumed->records())
        if (r["kind"] == "scene" && r["name"] == "Ludo" && boardStart < 0) boardStart = r["t"];
    std::vector<json> a = after(whole_, savedAt);
    std::vector<json> b = after(resumed->records(), boardStart);
    // Both run long enough past the save for the match to end and the next to begin.
    ASSERT_GT(b.size(), 200u);
    const std::size_t n = std::min(a.size(), b.size());
    ASSERT_GE(n + 5, b.size()) << "the resumed run has records the other has not";
    // Times in whole frames of the 60 a second (the transcript gives them to the microsecond).
    auto frameOf = [](double t) { return std::llround(t * 60); };
    std::optional<long long> shift;
    bool sawEnd = false;
    for (std::size_t i = 0; i < n; ++i) {
        json x = a[i], y = b[i];
        const long long tx = frameOf(x["t"]), ty = frameOf(y["t"]);
        x.erase("t");
        y.erase("t");
        ASSERT_EQ(x, y) << "record " << i;
        if (!shift) shift = ty - tx;
        ASSERT_EQ(ty - tx, *shift) << "record " << i << ": " << x.dump();
        sawEnd = sawEnd || (x["kind"] == "event" && x["name"] == "Game_Completed");
    }
    EXPECT_TRUE(sawEnd) << "the comparison reaches the match's end";
}

INSTANTIATE_TEST_SUITE_P(AllKinds, Resume,
                         ::testing::Values(Kind{2, false}, Kind{3, false}, Kind{4, false}, Kind{2, true},
                                           Kind{3, true}, Kind{4, true}),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::to_string(info.param.players) + "Players" +
                                    (info.param.computer ? "Computer" : "Friends");
                         });

// A save at some hand-over of a four-player computer match, as the file holds it.
std::string aSave(const std::string& dataDir) {
    auto s = start(dataDir);
    startMatch(*s, 4, true);
    s->wait(60);
    return slurp(dataDir + "/match.json");
}

TEST(MatchSave, TheMenuOffersItOnlyWhileAReadableSaveExists) {
    TempDir data;
    {
        auto s = start(data.path());
        EXPECT_EQ(s->state()["resumable"], false);
        EXPECT_FALSE(s->tap("ContinueMatch")) << "hidden without a save";
        startMatch(*s, 2, false);
        s->wait(30);
    }
    auto s = start(data.path());
    const json menu = s->state();
    EXPECT_EQ(menu["resumable"], true);
    EXPECT_EQ(menu["screen"], "first");
    // The other screens do not show it; back on the first, it is there again.
    s->tap("vsFriendsSelect");
    EXPECT_FALSE(s->tap("ContinueMatch"));
    s->tap("BackButtonHit");
    EXPECT_TRUE(s->tap("ContinueMatch"));
}

// Whatever ends the match leaves nothing to continue; a new match replaces the saved one.
TEST(MatchSave, TheExitsYesTheMatchsEndAndANewMatchLeaveNoSave) {
    struct Case {
        const char* name;
        std::function<void(Session&)> act;
    };
    // With autoplay on, an interstitial shown with the confirmation is closed within a second.
    const std::vector<Case> cases = {
        {"the exit's yes",
         [](Session& s) {
             s.tap("ExitMethod");
             s.wait(1);
             s.tap("yesMethod");
         }},
        {"the back key, then yes",
         [](Session& s) {
             s.back();
             s.wait(1);
             s.tap("yesMethod");
         }},
        {"the match's end",
         [](Session& s) {
             // Looked at within half a second of the end: autoplay soon starts the next match.
             for (int i = 0; i < 8000 && s.transcriptView().find("Game_Completed") == std::string::npos; ++i)
                 s.wait(0.5);
             ASSERT_NE(s.transcriptView().find("Game_Completed"), std::string::npos);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data;
        auto s = start(data.path());
        startMatch(*s, 2, true);
        s->wait(40);
        ASSERT_TRUE(exists(data.file("match.json")));
        c.act(*s);
        if (s->state()["scene"] != "Ludo") s->wait(0.5);
        EXPECT_FALSE(exists(data.file("match.json")));
        s.reset();
        EXPECT_EQ(start(data.path())->state()["resumable"], false);
    }

    // The exit's no keeps the match; a new match started instead of continuing replaces it.
    TempDir data;
    {
        auto s = start(data.path());
        startMatch(*s, 2, true);
        s->wait(40);
        s->tap("ExitMethod");
        s->wait(1);
        s->tap("noMethod");
        s->wait(0.5);
        EXPECT_TRUE(exists(data.file("match.json")));
    }
    auto s = start(data.path());
    ASSERT_EQ(s->state()["resumable"], true);
    startMatch(*s, 3, false);
    EXPECT_FALSE(exists(data.file("match.json"))) << "gone the moment another match is chosen";
    s->wait(60);
    const json save = json::parse(slurp(data.file("match.json")));
    EXPECT_EQ(save["players"], 3) << "what is saved now is the new match";
    EXPECT_EQ(save["againstComputer"], false);
}

// A save that cannot be read, or that no longer fits the board, offers nothing: one line in
// the developer log, the save set aside, the settings untouched.
TEST(MatchSave, ADamagedOrOutOfRangeSaveOffersNothing) {
    TempDir source;
    const json good = json::parse(aSave(source.path()));
    auto with = [&](const std::function<void(json&)>& change) {
        json j = good;
        change(j);
        return j.dump();
    };
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"not JSON", "{\"format\": 1, \"players\": "},
        {"cut short", good.dump().substr(0, good.dump().size() / 2)},
        {"a list", "[1, 2, 3]"},
        {"another format", with([](json& j) { j["format"] = 2; })},
        {"five players", with([](json& j) { j["players"] = 5; })},
        {"no level", with([](json& j) { j.erase("AILevel"); })},
        {"a level of 7", with([](json& j) { j["AILevel"] = 7; })},
        {"a shorter path", with([](json& j) { j["paths"]["GREEN"] = 56; })},
        {"a step past home", with([](json& j) { j["steps"]["RED"][0] = 58; })},
        {"a negative step", with([](json& j) { j["steps"]["BLUE"][2] = -1; })},
        {"three pawns", with([](json& j) { j["steps"]["RED"].erase(3); })},
        {"in-house count off", with([](json& j) { j["inHouse"]["YELLOW"] = 2; })},
        {"the turn of nobody", with([](json& j) { j["playerTurn"] = "NONE"; })},
        {"no pawn of that name", with([](json& j) { j["currentPlayerName"] = "RED PLAYER V"; })},
        {"a winner with pawns out", with([](json& j) { j["winners"] = {"RED"}; })},
        {"a die of 7", with([](json& j) { j["dice"] = 7; })},
        {"a negative count", with([](json& j) { j["rolled"][0] = -3; })},
        {"five counts", with([](json& j) { j["rolled"].erase(5); })},
        {"not a generator", with([](json& j) { j["die"]["inc"] = 2; })},
        {"a scripted 9", with([](json& j) { j["scriptedDice"] = {9}; })},
        {"a huge file", std::string(100 * 1024, ' ') + good.dump()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data;
        std::ofstream(data.file("settings.json")) << R"({"AILevel": "hard", "sound": "off"})";
        std::ofstream(data.file("match.json")) << c.text;
        auto s = start(data.path());
        const json menu = s->state();
        EXPECT_EQ(menu["resumable"], false);
        EXPECT_FALSE(s->tap("ContinueMatch"));
        int lines = 0;
        for (const std::string& line : s->logs()) lines += line.rfind("saved match:", 0) == 0;
        EXPECT_EQ(lines, 1);
        EXPECT_FALSE(exists(data.file("match.json")));
        EXPECT_TRUE(exists(data.file("match.json.corrupt"))) << "kept for a person to look at";
        // Nothing else lost: the remembered level and sound, and a new match plays.
        EXPECT_EQ(menu["AILevel"], 10);
        EXPECT_EQ(menu["sound"], false);
        startMatch(*s, 2, true);
        s->wait(20);
        EXPECT_EQ(s->state()["scene"], "Ludo");
    }
    // The save itself, unchanged, is offered (the cases above fail for their change alone).
    TempDir data;
    std::ofstream(data.file("match.json")) << good.dump();
    EXPECT_EQ(start(data.path())->state()["resumable"], true);
}

// What a save holds reads back as the same save.
TEST(MatchSave, ASaveReadsBackAsItWasWritten) {
    TempDir data;
    const std::string text = aSave(data.path());
    SavedMatch m;
    std::string why;
    ASSERT_TRUE(decodeMatch(text, {57, 57, 57, 57}, m, why)) << why;
    EXPECT_EQ(encodeMatch(m), text);
    EXPECT_FALSE(decodeMatch(text, {57, 57, 57, 52}, m, why)) << "another board";
}

// A save with every kind of value the file holds, at the edges of what the board makes: names
// that need escaping (a quote, a backslash, a control character, UTF-8 and a byte that is not),
// the largest generator states, a finished side.
SavedMatch anOddSave() {
    SavedMatch m;
    m.players = 4;
    m.againstComputer = false;
    m.aiLevel = 5;
    m.pathLengths = {57, 57, 57, 57};
    m.playerTurn = "BLUE";
    m.lastRolledPlayer = "none";
    m.currentPlayer = "Square \"7\"\\\n";
    m.currentPlayerName = "none";
    m.dice = 0;
    for (int i = 0; i < 16; ++i) {
        m.steps[i] = i < 4 ? 57 : i % 5;
        m.squares[i] = i < 4 ? "Home" : "none";
    }
    m.squares[5] = "Caf\xc3\xa9";
    m.squares[6] = "\x01\xff";
    m.inHouse = {4, 0, 0, 0};
    m.winners = {"RED"};
    m.finishedShown = {true, false, false, false};
    m.rolled = {0, 1, 22, 333, 4444, 1000000000};
    m.die = {18446744073709551615ull, 1};
    m.random = {0, 18446744073709551557ull};
    m.seeds = {12345678901234567ull, 3};
    m.savedAt = 1234.5;
    m.scriptedDice = {6, 1};
    return m;
}

// The file's layout, byte for byte, as saves have always been written (old saves must still
// read, and a save's bytes are compared across builds).
TEST(MatchSave, TheFileIsWrittenInItsOneLayout) {
    const std::string expected =
        "{\"format\":1,\n"
        "\"savedAt\":1234.500000,\n"
        "\"players\":4,\n"
        "\"againstComputer\":false,\n"
        "\"AILevel\":5,\n"
        "\"paths\":{\"RED\":57,\"GREEN\":57,\"BLUE\":57,\"YELLOW\":57},\n"
        "\"playerTurn\":\"BLUE\",\n"
        "\"lastRolledPlayer\":\"none\",\n"
        "\"currentPlayer\":\"Square \\\"7\\\"\\\\\\n\",\n"
        "\"currentPlayerName\":\"none\",\n"
        "\"dice\":0,\n"
        "\"steps\":{\"RED\":[57,57,57,57],\"GREEN\":[4,0,1,2],\"BLUE\":[3,4,0,1],\"YELLOW\":[2,3,4,0]},\n"
        "\"squares\":{\"RED\":[\"Home\",\"Home\",\"Home\",\"Home\"],"
        "\"GREEN\":[\"none\",\"Caf\xc3\xa9\",\"\\u0001\xef\xbf\xbd\",\"none\"],"
        "\"BLUE\":[\"none\",\"none\",\"none\",\"none\"],\"YELLOW\":[\"none\",\"none\",\"none\",\"none\"]},\n"
        "\"inHouse\":{\"RED\":4,\"GREEN\":0,\"BLUE\":0,\"YELLOW\":0},\n"
        "\"winners\":[\"RED\"],\n"
        "\"finishedShown\":[\"RED\"],\n"
        "\"rolled\":[0,1,22,333,4444,1000000000],\n"
        "\"die\":{\"state\":18446744073709551615,\"inc\":1},\n"
        "\"scriptedDice\":[6,1],\n"
        "\"random\":{\"state\":0,\"inc\":18446744073709551557},\n"
        "\"seeds\":{\"state\":12345678901234567,\"inc\":3}}\n";
    EXPECT_EQ(encodeMatch(anOddSave()), expected);

    // The clock with six decimals, rounded as printf's "%.6f" rounds the binary value.
    struct Time {
        double at;
        const char* text;
    };
    for (const Time& c : {Time{0, "0.000000"}, Time{1e-7, "0.000000"}, Time{0.0000005, "0.000000"},
                          Time{0.0000015, "0.000002"}, Time{1208.0166666666667, "1208.016667"},
                          Time{604800.9999995, "604800.999999"}, Time{1e15, "1000000000000000.000000"}}) {
        SavedMatch m = anOddSave();
        m.savedAt = c.at;
        const std::string text = encodeMatch(m);
        EXPECT_EQ(text.substr(0, text.find(",\n\"players\"")),
                  std::string("{\"format\":1,\n\"savedAt\":") + c.text);
    }
}

// A name is written as it is only when it needs no escaping, wherever in it the character that
// does stands: each such character at each place of names of several lengths reads back as the
// library escapes it.
TEST(MatchSave, ANameNeedingEscapesIsEscapedWhereverTheCharacterStands) {
    struct Odd {
        char c;
        std::string readsBack;
    };
    const Odd odds[] = {
        {'"', "\""}, {'\\', "\\"}, {'\x01', "\x01"}, {'\x1f', "\x1f"}, {'\xff', "\xef\xbf\xbd"}};
    for (std::size_t length = 1; length <= 20; ++length)
        for (std::size_t at = 0; at < length; ++at)
            for (const Odd& odd : odds) {
                SavedMatch m = anOddSave();
                m.currentPlayer = std::string(length, ' ');
                m.currentPlayer[at] = odd.c;
                std::string expected = m.currentPlayer;
                expected.replace(at, 1, odd.readsBack);
                SavedMatch back;
                std::string why;
                ASSERT_TRUE(decodeMatch(encodeMatch(m), {57, 57, 57, 57}, back, why))
                    << length << " " << at << " " << why;
                EXPECT_EQ(back.currentPlayer, expected) << length << " " << at;
            }
    // The plain characters at the ends of the range are written as they are.
    SavedMatch m = anOddSave();
    m.currentPlayer = " ~\x7f! ~\x7f! ~\x7f!";
    EXPECT_NE(encodeMatch(m).find("\"currentPlayer\":\" ~\x7f! ~\x7f! ~\x7f!\","), std::string::npos);
}

// A save far longer than the board's own (a run given thousands of die values, long names that
// escape to six times their length) is written whole and reads back as it was.
TEST(MatchSave, ALongSaveIsWrittenWhole) {
    SavedMatch m = anOddSave();
    m.squares[6] = "none";
    m.currentPlayer = std::string(64, '\x02');
    for (int i = 0; i < 3000; ++i) m.scriptedDice.push_back(1 + i % 6);
    const std::string text = encodeMatch(m);
    SavedMatch back;
    std::string why;
    ASSERT_TRUE(decodeMatch(text, {57, 57, 57, 57}, back, why)) << why;
    EXPECT_EQ(back.currentPlayer, m.currentPlayer);
    EXPECT_EQ(back.scriptedDice, m.scriptedDice);
    EXPECT_EQ(back.squares, m.squares);
    EXPECT_EQ(back.seeds.state, m.seeds.state);
    EXPECT_EQ(encodeMatch(back), text);
}

// The writer checks its room before every piece it writes: a save of every length from well
// inside its first room to well past it, with a text member ending at each place, is written
// whole, both into a fresh text and into one kept from the save before (as the board keeps it).
TEST(MatchSave, ASaveOfEveryLengthAroundTheWritersRoomIsWrittenWhole) {
    std::string kept;
    SavedMatch m = anOddSave();
    // Two names that escape to six times their length fill the first half of the writer's first
    // room; then the other squares' names grow one letter at a time, from one letter each to the
    // longest a save takes, so that each text after them (the last square's, the winners') begins
    // at every place up to and past the end of that room.
    m.squares[0] = m.squares[1] = std::string(64, '\x02');
    for (int letters = 0; letters <= 13 * 63; ++letters) {
        for (int i = 0; i < 13; ++i)
            m.squares[static_cast<std::size_t>(i + 2)] =
                std::string(1 + std::clamp(letters - 63 * i, 0, 63), 'a');
        std::string fresh;
        encodeMatch(m, fresh);
        encodeMatch(m, kept);
        ASSERT_EQ(kept, fresh) << letters << " letters more";
        SavedMatch back;
        std::string why;
        ASSERT_TRUE(decodeMatch(fresh, {57, 57, 57, 57}, back, why)) << letters << " letters more: " << why;
        ASSERT_EQ(back.squares, m.squares) << letters << " letters more";
        ASSERT_EQ(back.winners, m.winners) << letters << " letters more";
    }
}

void expectSameSave(const SavedMatch& a, const SavedMatch& b) {
    EXPECT_EQ(a.players, b.players);
    EXPECT_EQ(a.againstComputer, b.againstComputer);
    EXPECT_EQ(a.aiLevel, b.aiLevel);
    EXPECT_EQ(a.pathLengths, b.pathLengths);
    EXPECT_EQ(a.playerTurn, b.playerTurn);
    EXPECT_EQ(a.lastRolledPlayer, b.lastRolledPlayer);
    EXPECT_EQ(a.currentPlayer, b.currentPlayer);
    EXPECT_EQ(a.currentPlayerName, b.currentPlayerName);
    EXPECT_EQ(a.dice, b.dice);
    EXPECT_EQ(a.steps, b.steps);
    EXPECT_EQ(a.squares, b.squares);
    EXPECT_EQ(a.inHouse, b.inHouse);
    EXPECT_EQ(a.winners, b.winners);
    EXPECT_EQ(a.finishedShown, b.finishedShown);
    EXPECT_EQ(a.rolled, b.rolled);
    EXPECT_EQ(a.scriptedDice, b.scriptedDice);
    for (auto [x, y] :
         {std::pair{a.die, b.die}, std::pair{a.random, b.random}, std::pair{a.seeds, b.seeds}}) {
        EXPECT_EQ(x.state, y.state);
        EXPECT_EQ(x.inc, y.inc);
    }
}

// A save made by an earlier build (four sides against the computer, two finished, die values of
// a list left) still resumes, to the board it holds. Made with `ludo --headless --seed 29
// --autoplay --dice <700 values> --data-dir DIR`, the script `wait 3`, `tap vsAISelect`, `tap
// AIMediumSelect`, `tap four_player_AI`, `wait 1300`, `quit`.
TEST(MatchSave, ASaveOfAnEarlierBuildResumesToTheBoardItHolds) {
    const std::string text =
        slurp(std::string(LUDO_TEST_FIXTURES) + "/saves/four_computer_two_finished.json");
    const json save = json::parse(text);
    ASSERT_EQ(save["winners"].size(), 2u);
    ASSERT_FALSE(save["scriptedDice"].empty());
    TempDir data;
    std::ofstream(data.file("match.json"), std::ios::binary) << text;
    auto s = start(data.path(), 3, false);
    ASSERT_EQ(s->state()["resumable"], true);
    ASSERT_TRUE(s->tap("ContinueMatch"));
    s->wait(0.05);
    const json state = s->state();
    ASSERT_EQ(state["scene"], "Ludo");
    for (const char* key : {"playerTurn", "dice", "steps", "inHouse", "winners", "rolled"})
        EXPECT_EQ(state[key], save[key]) << key;
    // What the board saves again at once is the match it was given.
    SavedMatch given, again;
    std::string why;
    ASSERT_TRUE(decodeMatch(text, {57, 57, 57, 57}, given, why)) << why;
    ASSERT_TRUE(decodeMatch(slurp(data.file("match.json")), {57, 57, 57, 57}, again, why)) << why;
    EXPECT_NE(again.savedAt, given.savedAt) << "saved again";
    expectSameSave(again, given);
}

// A match resumed from a save goes on with the die values of the --dice list its save had not
// used yet, in order, and counts each roll on top of the counts it was saved with.
TEST(MatchSave, AResumedMatchRollsTheDieValuesItsSaveHadLeftAndCountsOn) {
    TempDir data;
    {
        Session::Options o;
        o.dataDir = data.path();
        o.seed = 5;
        o.autoplay = true;
        o.dice = {6, 6, 3, 6, 1, 5, 2, 4, 6, 1, 3, 2, 5, 4, 6, 6, 1, 2, 3, 4, 5, 6, 2, 2, 5, 1, 3, 3, 4, 6};
        Session first(o);
        first.tap("AdSplash");
        first.wait(0.1);
        startMatch(first, 3, false);
        first.wait(30);
    }  // killed
    const json save = json::parse(slurp(data.file("match.json")));
    const std::vector<int> left = save["scriptedDice"];
    ASSERT_GE(left.size(), 4u);

    auto s = start(data.path(), 77, true);
    s->tap("ContinueMatch");
    // Each roll is seen as one count going up by one, looked at more often than the die rolls.
    std::vector<int> rolls;
    std::vector<int> counts = save["rolled"];
    for (int look = 0; look < 4000 && rolls.size() < 4; ++look) {
        s->wait(0.05);
        const json state = s->state();
        if (state["scene"] != "Ludo") continue;
        const std::vector<int> now = state["rolled"];
        int more = 0;
        for (int face = 1; face <= 6; ++face) {
            const int by = now[face - 1] - counts[face - 1];
            ASSERT_GE(by, 0) << "a count went down: the counts were not the save's";
            more += by;
            if (by == 1) rolls.push_back(face);
        }
        ASSERT_LE(more, 1);
        counts = now;
    }
    EXPECT_EQ(rolls, std::vector<int>(left.begin(), left.begin() + 4));
}

// A save is made as the hand-over begins, before its capture step: a match killed then and
// resumed still makes the capture the last move was due, as the uninterrupted one would.
TEST(MatchSave, AResumedMatchMakesTheCaptureItsLastMoveWasDue) {
    TempDir source, data;
    json save = json::parse(aSave(source.path()));
    // GREEN PLAYER I has just walked onto a square a BLUE pawn holds; YELLOW would roll next.
    save["steps"]["GREEN"][0] = 10;
    save["squares"]["GREEN"][0] = "Square 20";
    save["steps"]["BLUE"][0] = 5;
    save["squares"]["BLUE"][0] = "Square 20";
    save["inHouse"]["GREEN"] = 0;
    save["inHouse"]["BLUE"] = 0;
    save["winners"] = json::array();
    save["finishedShown"] = json::array();
    save["currentPlayerName"] = "GREEN PLAYER I";
    save["currentPlayer"] = "Square 20";
    save["playerTurn"] = "YELLOW";
    std::ofstream(data.file("match.json")) << save.dump();

    auto s = start(data.path(), 3, false);
    ASSERT_TRUE(s->tap("ContinueMatch"));
    const std::size_t cues = s->sounds().size();
    s->wait(0.35);
    const json state = s->state();
    EXPECT_EQ(state["steps"]["BLUE"][0], 0) << "sent back to its base";
    EXPECT_EQ(state["steps"]["GREEN"][0], 10);
    EXPECT_EQ(state["playerTurn"], "GREEN") << "the capturing side keeps the turn";
    ASSERT_GT(s->sounds().size(), cues);
    EXPECT_EQ(s->sounds()[cues], "dismissal");
}

}  // namespace
}  // namespace test
