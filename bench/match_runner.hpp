#pragma once
// Plays whole seeded matches headless, in-process, as `ludo --headless --autoplay` does: from
// the menu through the mode and player-count buttons, every timer, routine, tween and trigger
// contact as in play, until the winners panel reports the match's end.
#include <cstdint>
#include <string>

struct MatchKind {
    int players = 4;
    bool computer = true;
    // Every frame run, as `--frame-by-frame` does: the reference the clock's passing over idle
    // frames is measured against.
    bool frameByFrame = false;
    std::string name() const;
};

struct MatchResult {
    bool finished = false;
    double virtualSeconds = 0;  // how long the match took on the game's clock
    std::uint64_t transcriptLines = 0;
    std::uint64_t framesRun = 0;
};

// One match with this seed; gives up after `limitSeconds` of virtual time.
MatchResult playMatch(const std::string& assetDir, const MatchKind& kind, std::uint64_t seed,
                      double limitSeconds = 3 * 3600);
