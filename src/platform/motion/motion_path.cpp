#include "platform/motion/motion_path.hpp"

#include <algorithm>
#include <array>

namespace {
// Samples per curve segment: enough that the sampled length is within a fraction of a unit of
// the true arc length for board-sized moves.
constexpr int kSamplesPerSegment = 24;

// One axis of a Catmull-Rom segment, (2 p1 + (p2 - p0) t + a t^2 + b t^3) / 2, its coefficients
// worked out once for the segment.
struct Axis {
    float twiceP1, span, a, b;
    Axis(float p0, float p1, float p2, float p3)
        : twiceP1(p1 * 2.0f),
          span(p2 - p0),
          a(p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3),
          b(p1 * 3.0f - p0 - p2 * 3.0f + p3) {}
    float at(float t, float t2, float t3) const { return (twiceP1 + span * t + a * t2 + b * t3) * 0.5f; }
};

// The parameter of each sample within a segment, with its square and cube: the same for every
// segment, so worked out once.
struct Step {
    float t, t2, t3;
};
constexpr std::array<Step, kSamplesPerSegment> kSteps = [] {
    std::array<Step, kSamplesPerSegment> steps{};
    for (int k = 1; k <= kSamplesPerSegment; ++k) {
        const float t = float(k) / kSamplesPerSegment;
        steps[k - 1] = {t, t * t, t * t * t};
    }
    return steps;
}();
}  // namespace

MotionPath MotionPath::straight(Vec3 from, Vec3 to) {
    MotionPath p;
    p.samples_ = {from, to};
    p.lengths_ = {0.0f, distance(from, to)};
    return p;
}

MotionPath MotionPath::catmullRom(Vec3 from, const std::vector<Vec3>& through) {
    if (through.empty()) return straight(from, from);
    const int n = static_cast<int>(through.size()) + 1;
    MotionPath p;
    const std::size_t count = static_cast<std::size_t>(n - 1) * kSamplesPerSegment + 1;
    p.samples_.resize(count);
    p.lengths_.resize(count);
    Vec3* sample = p.samples_.data();
    float* length = p.lengths_.data();
    *sample = from;
    *length = 0.0f;
    // The points in order, the start first.
    auto point = [&](int i) { return i == 0 ? from : through[static_cast<std::size_t>(i - 1)]; };
    for (int i = 0; i + 1 < n; ++i) {
        // The end points are doubled so the curve starts and ends on them.
        const Vec3 p0 = point(std::max(i - 1, 0)), p1 = point(i), p2 = point(i + 1);
        const Vec3 p3 = point(std::min(i + 2, n - 1));
        const Axis x(p0.x, p1.x, p2.x, p3.x), y(p0.y, p1.y, p2.y, p3.y), z(p0.z, p1.z, p2.z, p3.z);
        for (const Step& st : kSteps) {
            const Vec3 s{x.at(st.t, st.t2, st.t3), y.at(st.t, st.t2, st.t3), z.at(st.t, st.t2, st.t3)};
            length[1] = length[0] + distance(sample[0], s);
            sample[1] = s;
            ++sample, ++length;
        }
    }
    p.samples_.back() = through.back();
    return p;
}

Vec3 MotionPath::at(double u) const {
    if (u <= 0) return samples_.front();
    if (u >= 1) return samples_.back();
    const float target = static_cast<float>(u * length());
    // The first sample at or past the target.
    std::size_t i = static_cast<std::size_t>(std::lower_bound(lengths_.begin(), lengths_.end(), target) -
                                             lengths_.begin());
    i = std::max<std::size_t>(1, std::min(i, lengths_.size() - 1));
    const float seg = lengths_[i] - lengths_[i - 1];
    const float f = seg > 0 ? (target - lengths_[i - 1]) / seg : 0.0f;
    return samples_[i - 1] + (samples_[i] - samples_[i - 1]) * f;
}

double MotionPath::clearFrom(double u0, const std::vector<Rect>& areas, float margin) const {
    auto keepsOut = [&](const Rect& r) {
        const Rect grown{r.minX - margin, r.minY - margin, r.maxX + margin, r.maxY + margin};
        for (const Rect& a : areas)
            if (grown.meets(a)) return false;
        return true;
    };
    const Vec3 start = at(u0);
    Rect r{start.x, start.y, start.x, start.y};
    if (!keepsOut(r)) return u0;
    const float from = static_cast<float>(u0 * length());
    const auto first =
        static_cast<std::size_t>(std::upper_bound(lengths_.begin(), lengths_.end(), from) - lengths_.begin());
    // The samples are taken a few at a time: when the rectangle with all of them keeps out, so
    // does the one with each (a rectangle inside it). Only the few that do not are gone through
    // one by one, for the first sample that does not.
    constexpr std::size_t kFew = 8;
    std::size_t i = first;
    while (i < samples_.size()) {
        const std::size_t end = std::min(i + kFew, samples_.size());
        Rect withFew = r;
        for (std::size_t k = i; k < end; ++k) withFew.include(samples_[k]);
        if (keepsOut(withFew)) {
            r = withFew;
            i = end;
            continue;
        }
        for (; i < end; ++i) {
            r.include(samples_[i]);
            if (!keepsOut(r)) break;
        }
        if (i < end) break;
    }
    if (i == samples_.size()) return 1.0;
    // Clear up to the sample before the one that is not: u0 itself when that is the first.
    if (i == first) return u0;
    return length() > 0 ? lengths_[i - 1] / length() : 1.0;
}
