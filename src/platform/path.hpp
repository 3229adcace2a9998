#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "vec.hpp"

// A path a tween follows, parameterised by distance travelled: a straight line to one point, or
// a Catmull-Rom curve from the start through every point in order.
class MotionPath {
public:
    // The line the path is walked along: its points, and the distance from the start to each.
    // Never changed once made: moves on the same points share one.
    struct Line {
        std::vector<Vec3> samples;
        std::vector<float> lengths;  // distance from the start to each sample
    };

    static MotionPath straight(Vec3 from, Vec3 to);
    static MotionPath catmullRom(Vec3 from, const std::vector<Vec3>& through);

    float length() const { return line_->lengths.back(); }
    // The point at fraction u (0..1) of the length.
    Vec3 at(double u) const;
    const std::vector<Vec3>& samples() const { return line_->samples; }
    const std::vector<float>& lengths() const { return line_->lengths; }
    const std::shared_ptr<const Line>& line() const { return line_; }

private:
    explicit MotionPath(std::shared_ptr<const Line> line) : line_(std::move(line)) {}
    // The curve worked out sample by sample (catmullRom answers from what it worked out before).
    static Line sampledCurve(Vec3 from, const std::vector<Vec3>& through);

    std::shared_ptr<const Line> line_;
    // Where the last point was found: the search for the next one starts there.
    mutable std::size_t hint_ = 1;
};
