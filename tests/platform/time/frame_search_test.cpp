// The clock's search for the first frame a test holds in: it starts next to the frame the time
// points at, and must land where walking frame by frame would.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/time/frame_search.hpp"
#include "platform/time/scheduler.hpp"

namespace {

std::uint64_t walked(std::uint64_t frame, double time, double fps, bool strict) {
    std::uint64_t f = frame + 1;
    for (;; ++f) {
        const double t = static_cast<double>(f) / fps;
        if (strict ? t > time + 1e-9 : Scheduler::reached(time, t)) return f;
    }
}

TEST(FrameClock, FirstFrameWhereIsWhereWalkingFrameByFrameLands) {
    // Due times on a frame, a hair either side of one and of the tolerance, between frames, and
    // sums of frame times and delays as the game makes them; from frames before, at and past them.
    const double offsets[] = {0, 1e-12, -1e-12, 1e-9, -1e-9, 1.1e-9, -1.1e-9, 0.3, 0.5, 0.999, -0.4};
    const double delays[] = {0.08, 0.2, 0.5, 1.0, 1.0 / 3};
    for (double fps : {24.0, 30.0, 60.0, 144.0}) {
        for (std::uint64_t k : {0ull, 1ull, 7ull, 599ull, 76800ull}) {
            std::vector<double> times;
            for (double o : offsets) times.push_back((static_cast<double>(k) + o) / fps);
            for (double d : delays) times.push_back(static_cast<double>(k) / fps + d);
            for (double time : times) {
                for (std::uint64_t from : {std::uint64_t{0}, k > 3 ? k - 3 : 0, k, k + 2}) {
                    for (bool strict : {false, true}) {
                        const std::uint64_t found = firstFrameWhere(from, time, fps, [&](std::uint64_t f) {
                            const double t = static_cast<double>(f) / fps;
                            return strict ? t > time + 1e-9 : Scheduler::reached(time, t);
                        });
                        EXPECT_EQ(found, walked(from, time, fps, strict))
                            << "fps " << fps << " from " << from << " time " << time << " strict " << strict;
                    }
                }
            }
        }
    }
}

}  // namespace
