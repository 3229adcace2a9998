// Several sessions in one process, each playing a seeded whole match: each transcript must be,
// byte for byte, the one `ludo --headless` writes for the same match alone in its own process.
// Whatever a match keeps in the process instead of its session (a setting, a pawn's square, a
// cue source, a cache shared without a lock) makes the side-by-side transcripts part from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/script.hpp"
#include "support/session.hpp"

namespace test {
namespace {

// A coarse clock keeps it quick; a frame of 1/8 s is exact in binary, so a wait cut into
// frames adds up to the same times as the whole wait.
constexpr int kFps = 8;
constexpr double kFrame = 1.0 / kFps;

struct Match {
    int players;
    const char* level;  // the computer's level button, or null for friends
    std::uint64_t seed;
};

// From the menu into a match, then the board's state every minute; the autoplayer plays every
// side and answers the winners panel, so a second match begins within the run.
std::string scriptFor(const Match& m) {
    static const char* friends[] = {"", "", "two_player", "three_player", "four_player"};
    static const char* computer[] = {"", "", "two_player_AI", "three_player_AI", "four_player_AI"};
    std::string text = "wait 3\n";
    if (m.level)
        text += std::string("tap vsAISelect\ntap ") + m.level + "\ntap " + computer[m.players] + "\n";
    else
        text += std::string("tap vsFriendsSelect\ntap ") + friends[m.players] + "\n";
    text += "wait 1\nstate\n";
    for (int minute = 0; minute < 40; ++minute) text += "wait 60\nstate\n";
    return text;
}

std::vector<ScriptCommand> commandsOf(const std::string& text) {
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_TRUE(parseScript(text, commands, error)) << error;
    return commands;
}

Session::Options optionsFor(const Match& m) {
    Session::Options o;
    o.seed = m.seed;
    o.autoplay = true;
    o.fps = kFps;
    return o;
}

// The match alone in a process of its own, on a fresh data folder.
std::string aloneInItsProcess(const Match& m) {
    TempDir data, script;
    std::ofstream(script.file("match.txt")) << scriptFor(m);
    ProgramResult r = runLudo({"--headless", "--seed", std::to_string(m.seed), "--autoplay", "--fps",
                               std::to_string(kFps), "--data-dir", data.path(), script.file("match.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// Where two transcripts part, as a failure message: the first line that differs.
std::string firstDifference(const std::string& alone, const std::string& beside) {
    std::istringstream a(alone), b(beside);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB) return "";
        if (!moreA || !moreB || la != lb)
            return "line " + std::to_string(line) + "\n  alone:  " + (moreA ? la : "(end)") +
                   "\n  beside: " + (moreB ? lb : "(end)");
    }
}

void expectSameAsAlone(const std::vector<Match>& matches, const std::vector<std::string>& beside) {
    for (std::size_t i = 0; i < matches.size(); ++i) {
        SCOPED_TRACE("seed " + std::to_string(matches[i].seed));
        const std::string alone = aloneInItsProcess(matches[i]);
        // A whole match was played, and more.
        EXPECT_NE(alone.find("\"Game_Completed\""), std::string::npos);
        EXPECT_TRUE(alone == beside[i]) << firstDifference(alone, beside[i]);
    }
}

// Friends and the computer at every level, two to four players, each on a seed of its own.
const std::vector<Match> kInterleaved = {
    {2, nullptr, 101},          {3, nullptr, 102},        {4, nullptr, 103},        {2, "AIEasySelect", 104},
    {3, "AIMediumSelect", 105}, {4, "AIHardSelect", 106}, {4, "AIEasySelect", 107}, {2, "AIHardSelect", 108},
};
const std::vector<Match> kOnThreads = {
    {4, nullptr, 201},        {3, nullptr, 202},          {2, nullptr, 203},
    {4, "AIHardSelect", 204}, {3, "AIEasySelect", 205},   {2, "AIMediumSelect", 206},
    {3, "AIHardSelect", 207}, {4, "AIMediumSelect", 208},
};

// One thread steps every session a frame in turn: each script's waits are cut into frames, and
// every session moves one frame before any moves the next.
TEST(SessionsSideBySide, InterleavedFrameByFrameOnOneThreadEachPlayAsAlone) {
    struct Running {
        std::unique_ptr<Session> session;
        std::vector<ScriptCommand> commands;
        std::size_t next = 0;
        double waitLeft = 0;
    };
    std::vector<Running> running;
    for (const Match& m : kInterleaved)
        running.push_back({std::make_unique<Session>(optionsFor(m)), commandsOf(scriptFor(m))});

    // Each turn a session runs its commands up to its next frame of waiting, then the next
    // session has its turn. Bounded: the scripts wait 2404 s, that many frames and a few more.
    const int kMaxTurns = 2404 * kFps + 100;
    for (int turn = 0; turn < kMaxTurns; ++turn) {
        bool anyLeft = false;
        for (Running& r : running) {
            while (r.waitLeft <= 0 && r.next < r.commands.size()) {
                const ScriptCommand& c = r.commands[r.next++];
                if (c.kind == ScriptCommand::Kind::Wait)
                    r.waitLeft = c.seconds;
                else
                    r.session->headless().run(c);
            }
            if (r.waitLeft > 0) {
                const double step = std::min(kFrame, r.waitLeft);
                r.session->wait(step);
                r.waitLeft -= step;
            }
            anyLeft |= r.waitLeft > 0 || r.next < r.commands.size();
        }
        if (!anyLeft) break;
    }
    std::vector<std::string> beside;
    for (Running& r : running) {
        EXPECT_EQ(r.next, r.commands.size()) << "a script did not finish";
        beside.push_back(r.session->transcriptText());
    }
    expectSameAsAlone(kInterleaved, beside);
}

// Each session on a thread of its own, all at once.
TEST(SessionsSideBySide, EachOnAThreadOfItsOwnPlayAsAlone) {
    std::vector<std::string> beside(kOnThreads.size());
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < kOnThreads.size(); ++i)
            threads.emplace_back([&, i] {
                Session s(optionsFor(kOnThreads[i]));
                for (const ScriptCommand& c : commandsOf(scriptFor(kOnThreads[i]))) s.headless().run(c);
                beside[i] = s.transcriptText();
            });
    }
    expectSameAsAlone(kOnThreads, beside);
}

}  // namespace
}  // namespace test
