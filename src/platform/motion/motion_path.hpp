#pragma once
#include <vector>

#include "platform/motion/geometry.hpp"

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
    // How far along the path (a fraction of its length) from u0 on it stays out of every area:
    // the point at u0 and every sample after it, up to the last one whose rectangle with all
    // of those keeps out of them. u0 itself when the point at u0 does not; 1 when the whole rest
    // of the path does. Every straight step between two points of that stretch keeps out too.
    double clearFrom(double u0, const std::vector<Rect>& areas, float margin) const;

private:
    // The points the path is walked along, and the distance from the start to each.
    std::vector<Vec3> samples_;
    std::vector<float> lengths_;
};
