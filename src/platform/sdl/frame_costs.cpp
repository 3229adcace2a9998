/*
 * Takes differences of processor time between successive moving frames, so time asleep adds
 * nothing; after a still frame, the next moving one only sets a new start.
 */
#include "platform/sdl/frame_costs.hpp"

#include <algorithm>
#include <ctime>

double FrameCosts::processSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void FrameCosts::frameStarts(bool moving) {
    if (!moving) {
        lastStart_ = -1;
        return;
    }
    const double now = processSeconds();
    if (lastStart_ >= 0) samples_.push_back(now - lastStart_);
    lastStart_ = now;
}

double FrameCosts::medianMs() const {
    if (samples_.empty()) return 0;
    // nth_element reorders its input, hence the copy. Four samples give the third smallest.
    std::vector<double> sorted = samples_;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    return sorted[sorted.size() / 2] * 1000;
}
