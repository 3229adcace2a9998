#pragma once
// Tap storms: a careless player (or a toddler) on the whole game. Many taps a second on whatever
// is shown with a pressable button, taps on names that are not there, touches anywhere on the
// screen, the back key pressed and held, in bursts and pauses; the computer's pause-length
// autoplay on top so matches still end. Over the menu, the board, the exit confirmation, the
// winners panel and the advertisements (a fresh process every ten virtual minutes, for the
// splash). Every invariant of match_checks.hpp is checked after every frame.
#include <cstdint>
#include <functional>
#include <string>

#include "match_checks.hpp"

struct StormPlan {
    std::uint64_t seed = 1;
    double virtualSeconds = 3600;
    double sessionSeconds = 600;  // a fresh process this often
    bool checkMatchEnd = true;    // see MatchChecks::checkMatchEnd
    // Called after each process with the virtual seconds it ran, for a long run's progress.
    std::function<void(double seconds)> afterSession;
};

struct StormOutcome {
    std::string failure;
    double virtualSeconds = 0;
    std::uint64_t taps = 0, pressed = 0, backKeys = 0, scenes = 0, interstitials = 0, splashes = 0;
    std::uint64_t continued = 0;  // saved matches continued from the menu
    MatchCounts counts;
};

StormOutcome runStorm(const std::string& assetDir, const std::string& dataDir, const StormPlan& plan);
