// Whole seeded matches per second, headless, on this thread:
//   bench_match [--players N] [--friends] [--matches K] [--seed S] [--frame-by-frame]
// prints the median and spread of the wall time per match: each match from a fresh session (its
// scenes built, its services started) to the frame that reports the winners, the session's end
// included, with the frames the clock ran (not those it passed over). Run it pinned to one core
// (taskset -c 0) for the figure, or under callgrind with --matches 1 for a stable count.
// --frame-by-frame runs every frame of the match (the reference).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "match_runner.hpp"
#include "platform/io/data_paths.hpp"

int main(int argc, char** argv) {
    MatchKind kind;
    int matches = 50;
    std::uint64_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--players") && i + 1 < argc)
            kind.players = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--friends"))
            kind.computer = false;
        else if (!std::strcmp(argv[i], "--frame-by-frame"))
            kind.frameByFrame = true;
        else if (!std::strcmp(argv[i], "--matches") && i + 1 < argc)
            matches = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else {
            std::fprintf(stderr,
                         "usage: bench_match [--players 2|3|4] [--friends] [--matches K] [--seed S] "
                         "[--frame-by-frame]\n");
            return 2;
        }
    }
    if (kind.players < 2 || kind.players > 4 || matches < 1) return 2;
    const std::string assets = paths::assetDir(argv[0]);
    std::vector<double> ms;
    double virtualTotal = 0;
    std::uint64_t framesTotal = 0;
    int unfinished = 0;
    for (int m = 0; m < matches; ++m) {
        auto t0 = std::chrono::steady_clock::now();
        MatchResult r = playMatch(assets, kind, seed + static_cast<std::uint64_t>(m));
        auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        virtualTotal += r.virtualSeconds;
        framesTotal += r.framesRun;
        if (!r.finished) ++unfinished;
    }
    std::sort(ms.begin(), ms.end());
    const std::size_t mid = ms.size() / 2;
    double median = ms.size() % 2 ? ms[mid] : (ms[mid - 1] + ms[mid]) / 2;
    std::printf(
        "%s: %d matches, median %.3f ms/match (min %.3f, max %.3f), %.0f matches/s, "
        "mean %.0f s of play and %.0f frames run each%s\n",
        kind.name().c_str(), matches, median, ms.front(), ms.back(), 1000.0 / median, virtualTotal / matches,
        static_cast<double>(framesTotal) / matches, unfinished ? ", SOME UNFINISHED" : "");
    return unfinished ? 1 : 0;
}
