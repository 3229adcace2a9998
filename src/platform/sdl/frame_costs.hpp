#pragma once
#include <cstddef>
#include <vector>

// The processor time the game takes per frame while something moves (a pawn, the die), kept for
// the developer log at the end: what a player's battery pays for a moving frame. Each sample is
// the whole process's processor time (every thread: the mixer's, a GL driver's) from the start
// of one moving frame to the start of the next.
class FrameCosts {
public:
    // A frame starts; `moving`: something is on its way in it. A frame where nothing moves ends
    // the run of samples.
    void frameStarts(bool moving);
    std::size_t count() const { return samples_.size(); }
    // The median, in milliseconds (0 without samples).
    double medianMs() const;

private:
    static double processSeconds();
    std::vector<double> samples_;
    double lastStart_ = -1;  // processor time at the start of the last moving frame
};
