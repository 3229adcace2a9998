#pragma once
#include <cstddef>
#include <vector>

#include "vec.hpp"

// A path a tween follows, parameterised by distance travelled: a straight line to one point, or
// a Catmull-Rom curve from the start through every point in order.
class MotionPath {
public:
    static MotionPath straight(Vec3 from, Vec3 to);
    static MotionPath catmullRom(Vec3 from, const std::vector<Vec3>& through);

    float length() const { return lengths_.back(); }
    // The point at fraction u (0..1) of the length.
    Vec3 at(double u) const;
    // The line the path is walked along: its points, and the distance from the start to each.
    const std::vector<Vec3>& samples() const { return samples_; }
    const std::vector<float>& lengths() const { return lengths_; }

private:
    // The curve worked out sample by sample (catmullRom answers from what it worked out before).
    static MotionPath sampledCurve(Vec3 from, const std::vector<Vec3>& through);

    // Where the last point was found: a move asks for points further and further along, so the
    // search starts there.
    mutable std::size_t hint_ = 1;
    std::vector<Vec3> samples_;
    std::vector<float> lengths_;  // distance from the start to each sample
};
