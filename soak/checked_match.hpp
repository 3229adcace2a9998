#pragma once
// Whole seeded --autoplay matches played in-process from the menu, with every invariant of
// match_checks.hpp checked after every frame, until the winners panel and the replay.
#include <cstdint>
#include <string>

#include "match_checks.hpp"

struct MatchPlan {
    int players = 4;
    bool computer = true;
    std::uint64_t seed = 1;
    // Virtual time after which a match that has not ended counts as stuck.
    double limitSeconds = 4 * 3600;
    bool keepTranscript = false;
    bool checkMatchEnd = true;
    // Frames per second of the virtual clock. A coarse clock plays the same rules with fewer
    // frames (contacts are swept between frames): the test command's short soak uses one.
    int fps = 60;
    std::string name() const;
};

struct MatchOutcome {
    bool ended = false;     // the winners panel came and reported the winners
    bool replayed = false;  // and autoplay's yes brought a fresh board
    std::string failure;    // the first broken invariant, or why the match did not end
    double virtualSeconds = 0;
    MatchCounts counts;
    std::string transcript;  // when kept
};

// The kinds of match in the order a soak takes them: 2, 3 and 4 players, friends and computer.
MatchPlan soakPlan(std::uint64_t index, std::uint64_t firstSeed);

MatchOutcome playCheckedMatch(const std::string& assetDir, const std::string& dataDir, const MatchPlan& plan);
