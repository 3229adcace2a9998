#include "path.hpp"

#include <algorithm>

namespace {
// Samples per curve segment: enough that the sampled length is within a fraction of a unit of
// the true arc length for board-sized moves.
constexpr int kSamplesPerSegment = 24;

Vec3 catmullRomPoint(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}
}  // namespace

MotionPath MotionPath::straight(Vec3 from, Vec3 to) {
    MotionPath p;
    p.samples_ = {from, to};
    p.lengths_ = {0.0f, distance(from, to)};
    return p;
}

MotionPath MotionPath::catmullRom(Vec3 from, const std::vector<Vec3>& through) {
    std::vector<Vec3> pts;
    pts.push_back(from);
    pts.insert(pts.end(), through.begin(), through.end());
    if (pts.size() < 2) return straight(from, from);
    MotionPath p;
    p.samples_.push_back(pts.front());
    p.lengths_.push_back(0.0f);
    const int n = static_cast<int>(pts.size());
    for (int i = 0; i + 1 < n; ++i) {
        // The end points are doubled so the curve starts and ends on them.
        Vec3 p0 = pts[std::max(i - 1, 0)], p1 = pts[i], p2 = pts[i + 1];
        Vec3 p3 = pts[std::min(i + 2, n - 1)];
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            Vec3 q = catmullRomPoint(p0, p1, p2, p3, float(k) / kSamplesPerSegment);
            p.lengths_.push_back(p.lengths_.back() + distance(p.samples_.back(), q));
            p.samples_.push_back(q);
        }
    }
    p.samples_.back() = pts.back();
    return p;
}

Vec3 MotionPath::at(double u) const {
    if (u <= 0) return samples_.front();
    if (u >= 1) return samples_.back();
    const float target = static_cast<float>(u * length());
    // The first sample at or past the target (as a binary search finds it), looked for from the
    // last one found.
    std::size_t i = std::min(hint_, lengths_.size() - 1);
    if (i > 0 && lengths_[i - 1] >= target) {
        i = static_cast<std::size_t>(std::lower_bound(lengths_.begin(), lengths_.end(), target) - lengths_.begin());
    } else {
        while (i < lengths_.size() && lengths_[i] < target) ++i;
    }
    i = std::max<std::size_t>(1, std::min(i, lengths_.size() - 1));
    hint_ = i;
    float seg = lengths_[i] - lengths_[i - 1];
    float f = seg > 0 ? (target - lengths_[i - 1]) / seg : 0.0f;
    return samples_[i - 1] + (samples_[i] - samples_[i - 1]) * f;
}
