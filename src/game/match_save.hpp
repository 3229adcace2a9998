#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/random.hpp"

class Runtime;

// A match in progress as the board saves it at a hand-over: everything the board needs to carry
// on from there, including the states of the die's generator and of the runtime's random
// source, so that a resumed match plays on exactly as one never interrupted. Per-pawn values are
// in pawn order (red I to IV, green, blue, yellow), per-side values in record order (red, green,
// blue, yellow).
struct SavedMatch {
    // The match settings it was started with.
    int players = 0;
    bool againstComputer = false;
    int aiLevel = 0;
    // The lengths of the sides' colour paths on the board it was played on.
    std::array<int, 4> pathLengths{};

    std::string playerTurn, lastRolledPlayer, currentPlayer, currentPlayerName;
    int dice = 0;
    std::array<int, 16> steps{};
    std::array<std::string, 16> squares;  // the pawns' current-square records
    std::array<int, 4> inHouse{};
    std::vector<std::string> winners;
    std::array<bool, 4> finishedShown{};  // the finished overlays
    std::array<int, 6> rolled{};          // how often each face came up in this match

    Pcg32::State die;
    std::vector<int> scriptedDice;  // --dice values not yet handed out
    Pcg32::State random, seeds;

    double savedAt = 0;  // the game clock at the save, for a person reading the file
};

std::string encodeMatch(const SavedMatch& match);
// The same into `text`, whose room is reused (a save is written at every hand-over).
void encodeMatch(const SavedMatch& match, std::string& text);
// Reads a saved match and checks it against the board it would be resumed on (its paths'
// lengths): false with the reason when the text is not a save, or when a value is out of range
// or does not fit that board.
bool decodeMatch(const std::string& text, const std::array<int, 4>& boardPaths, SavedMatch& out,
                 std::string& why);

// The lengths of the sides' colour paths in the board scene's file (for the menu, which offers a
// save only when it fits the board); nothing when the file cannot be read.
std::optional<std::array<int, 4>> boardPathLengths(Runtime& runtime);

// The saved match the menu offers, read and checked; a damaged one or one that does not fit
// the board is set aside with one developer-log line, and nothing is offered.
std::optional<SavedMatch> offeredMatch(Runtime& runtime);
// Writes the save, saying once in the developer log when it cannot (until a write succeeds).
// `text` is where it is written first, kept by the caller from one save to the next.
void keepMatch(Runtime& runtime, const SavedMatch& match, std::string& text);
// Removes the save (a new match, the exit confirmed, the end of the match).
void discardMatch(Runtime& runtime);

// The saved match the menu's continue button hands to the board scene, which takes it at its
// start; it belongs to the session, as the match settings do.
struct MatchToResume {
    std::optional<SavedMatch> pending;
    // Whether the developer log has been told that saves fail (until one succeeds again).
    bool failedWriteSaid = false;

    static MatchToResume& of(Runtime& runtime);
};
