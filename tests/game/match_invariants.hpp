#pragma once
// What must hold in every frame of an autoplayed match, and at its end: checked after every
// frame, the first broken rule is kept with the time it broke.
#include <array>
#include <string>
#include <vector>

#include "board_fixture.hpp"

namespace test {

class MatchInvariants {
public:
    explicit MatchInvariants(BoardMatch& m) : m_(m) {}

    // Called after every frame (a session's afterFrame).
    void check();

    std::string failure;
    std::size_t moves() const { return moves_; }
    // Matches that reached the winners panel.
    int matchesEnded() const { return matchesEnded_; }

private:
    void fail(const std::string& what);
    void readTranscript();
    void startMatch(GameScript& g);
    void endOfMatch(GameScript& g);

    BoardMatch& m_;
    // The transcript is read as it grows, for the cues.
    std::size_t read_ = 0, diceCues_ = 0, playerCues_ = 0;
    std::size_t rollsSeen_ = 0, moves_ = 0, rollsAtLastMove_ = static_cast<std::size_t>(-1);
    bool promptWasShown_ = true;
    // The current match: its board, the order in which its sides finished, whether it ended.
    const GameScript* board_ = nullptr;
    std::vector<Side> finishingOrder_;
    bool panelSeen_ = false;
    int matchesEnded_ = 0;
};

}  // namespace test
