#pragma once
// The rules every match keeps whatever happens to it, checked from outside the board after every
// frame that runs (so after every hand-over too) and on every transcript line:
//  - every step counter from 0 to the path's length, the length only for a finished pawn (its
//    button disabled for good); sides not in play never move;
//  - each side's in-house count equals its finished pawns;
//  - a pawn moves only after a roll, by the value rolled (a 6 brings it out), and one roll moves
//    at most one pawn; a pawn goes back only to its base, never from home;
//  - the roll is offered to one side at a time (never the roll button and a computer roll at
//    once; the die and the turn frame with that side), and a die is rolled only when offered;
//  - the turn is with a side in play that has not finished, or "NONE";
//  - winners are sides in play, unique, each with 4 in house, in the order they finished, and at
//    each hand-over every finished side is listed;
//  - the match ends ("NONE", then the winners panel) exactly when one side in play is left
//    unfinished, and nothing moves after that (the roll button is left as it was, so a person
//    may still roll, to no effect).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/board_rules.hpp"

class GameScript;
class Runtime;

struct MatchCounts {
    std::uint64_t rolls = 0, moves = 0, captures = 0, handOvers = 0, frames = 0;
    std::uint64_t matchesEnded = 0, boardsStarted = 0;
};

class MatchChecks {
public:
    // Whether the end of a match is checked (finished sides listed and passed over at each
    // hand-over, the end with one side left). Off for a board without win detection.
    bool checkMatchEnd = true;

    // Every transcript line, as it is written.
    void onLine(std::string_view line);
    // After every frame that runs.
    void afterFrame(Runtime& runtime);

    // The first broken rule, with the virtual time; empty while all hold.
    const std::string& failure() const { return failure_; }
    const MatchCounts& counts() const { return counts_; }
    // Whether a match has ended with its winners panel ("Winner" reported). Counted, not taken
    // from the current board: the autoplayer's yes opens the next board half a second later.
    bool ended() const { return counts_.matchesEnded > 0; }

private:
    void newBoard(GameScript& board);
    void checkBoard(Runtime& runtime, GameScript& board);
    void checkHandOver(GameScript& board);
    void fail(const std::string& what);

    std::string failure_;
    MatchCounts counts_;
    double now_ = 0;

    // From the transcript since the last frame.
    int rollsThisFrame_ = 0;
    int capturesThisFrame_ = 0;
    // Rolls seen through the board's face counts (the cues go silent with sound off), and
    // whether sound was on through the last frame, so that its cues could be counted.
    int rolledSeen_ = 0;
    bool soundWasOn_ = true;
    bool soundToggled_ = false;  // a press of the sound button this frame
    bool continuing_ = false;    // the next board carries on a saved match
    bool sceneLoaded_ = false;
    bool winnerReported_ = false;
    int winnerEvents_ = 0;

    // The board as the last frame left it.
    GameScript* board_ = nullptr;
    std::array<int, 16> steps_{};
    bool promptShown_ = false;
    bool rollOffered_ = false;
    int movesSinceRoll_ = 0;
    bool rolledSinceHandOver_ = false;
    int lastDie_ = 0;
    bool ended_ = false;  // "NONE" seen
    std::vector<Side> finishOrder_;
};
