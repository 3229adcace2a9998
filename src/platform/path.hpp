#pragma once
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
    const std::vector<Vec3>& samples() const { return samples_; }
    const std::vector<float>& lengths() const { return lengths_; }
    // The smallest rectangle holding the path between the fractions u0 and u1 of its length
    // (u0 <= u1): its points at both ends and every sample in between.
    Rect boundsBetween(double u0, double u1) const;

private:
    // The points the path is walked along, and the distance from the start to each.
    std::vector<Vec3> samples_;
    std::vector<float> lengths_;
};
