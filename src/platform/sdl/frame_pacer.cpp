#include "platform/sdl/frame_pacer.hpp"

#include <algorithm>
#include <limits>

void FramePacer::setTargetRate(int framesPerSecond) {
    rate_ = framesPerSecond > 0 ? std::min(framesPerSecond, 1000) : kDefaultRate;
}

double FramePacer::secondsToNextFrame(double now, bool active, double nextDue) const {
    // Frames keep to the target rate either way; an idle one waits for what falls due, which
    // never runs before its time.
    double at = active ? next_ : std::max(next_, nextDue);
    if (at == std::numeric_limits<double>::infinity()) return at;
    return std::max(0.0, at - now);
}

void FramePacer::frameRan(double time) {
    last_ = time;
    // Paced frames keep to a steady beat; after a stall the beat starts again from now rather
    // than rushing through the frames that were missed.
    next_ += period();
    if (next_ <= time || next_ > time + period()) next_ = time + period();
}
