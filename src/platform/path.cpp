#include "path.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {
// Samples per curve segment: enough that the sampled length is within a fraction of a unit of
// the true arc length for board-sized moves.
constexpr int kSamplesPerSegment = 24;

// The curve's parameter at each sample of a segment, with its square and cube.
struct Steps {
    float t[kSamplesPerSegment], t2[kSamplesPerSegment], t3[kSamplesPerSegment];
    Steps() {
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            t[k - 1] = float(k) / kSamplesPerSegment;
            t2[k - 1] = t[k - 1] * t[k - 1];
            t3[k - 1] = t2[k - 1] * t[k - 1];
        }
    }
};
const Steps kSteps;

// One axis of a Catmull-Rom segment, (2 p1 + (p2 - p0) t + a t^2 + b t^3) / 2, evaluated as
// written (the same sums in the same order, so every sample is the same float).
struct Axis {
    float twiceP1, span, a, b;
    Axis(float p0, float p1, float p2, float p3)
        : twiceP1(p1 * 2.0f), span(p2 - p0), a(p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3),
          b(p1 * 3.0f - p0 - p2 * 3.0f + p3) {}
    float at(int k) const {
        return (twiceP1 + span * kSteps.t[k] + a * kSteps.t2[k] + b * kSteps.t3[k]) * 0.5f;
    }
};
}  // namespace

namespace {
// Lines already worked out in this process, by their kind and the exact bits of their points: a
// match makes the same few hundred moves (square to square) as the one before, a curve is a
// hundred samples with a square root each, and what is found along a line is kept by it
// (EdgeBands::kept). A move on a known line shares it. Bounded; when full it starts over.
struct LineKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
struct LineKeyEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};
using KeptLines = std::unordered_map<std::string, std::shared_ptr<const MotionPath::Line>, LineKeyHash, LineKeyEqual>;
constexpr std::size_t kMaxLinesKept = 2048;

KeptLines& keptLines() {
    static KeptLines kept;
    return kept;
}

// The key of a line: its kind, then the bits of its points.
const std::string& keyOf(char kind, Vec3 from, const Vec3* through, std::size_t count) {
    static std::string key;
    key.assign(1, kind);
    key.append(reinterpret_cast<const char*>(&from), sizeof from);
    key.append(reinterpret_cast<const char*>(through), count * sizeof(Vec3));
    return key;
}

// The line kept under the key, or the one `make` works out, kept from now on.
template <class Make>
std::shared_ptr<const MotionPath::Line> keptOrMade(const std::string& key, Make make) {
    KeptLines& kept = keptLines();
    if (auto it = kept.find(std::string_view(key)); it != kept.end()) return it->second;
    auto line = std::make_shared<const MotionPath::Line>(make());
    if (kept.size() >= kMaxLinesKept) kept.clear();
    kept.emplace(key, line);
    return line;
}
}  // namespace

MotionPath MotionPath::straight(Vec3 from, Vec3 to) {
    return MotionPath(keptOrMade(keyOf('s', from, &to, 1),
                                 [&] { return Line{{from, to}, {0.0f, distance(from, to)}}; }));
}

MotionPath MotionPath::catmullRom(Vec3 from, const std::vector<Vec3>& through) {
    return MotionPath(keptOrMade(keyOf('c', from, through.data(), through.size()),
                                 [&] { return sampledCurve(from, through); }));
}

MotionPath::Line MotionPath::sampledCurve(Vec3 from, const std::vector<Vec3>& through) {
    if (through.empty()) return Line{{from, from}, {0.0f, 0.0f}};
    const int n = static_cast<int>(through.size()) + 1;
    // The points in order, the start first.
    auto point = [&](int i) { return i == 0 ? from : through[static_cast<std::size_t>(i - 1)]; };
    Line p;
    const std::size_t count = 1 + static_cast<std::size_t>(n - 1) * kSamplesPerSegment;
    p.samples.resize(count);
    p.lengths.resize(count);
    Vec3* sample = p.samples.data();
    float* length = p.lengths.data();
    sample[0] = from;
    length[0] = 0.0f;
    std::size_t j = 1;
    // A segment is worked out axis by axis, then the steps between its samples, then their
    // running sum: the float operations of distance() sample by sample, in an order the compiler
    // does four at a time. Each axis starts at the segment's first point, the last sample before.
    float xs[kSamplesPerSegment + 1], ys[kSamplesPerSegment + 1], zs[kSamplesPerSegment + 1];
    float steps[kSamplesPerSegment];
    for (int i = 0; i + 1 < n; ++i) {
        // The end points are doubled so the curve starts and ends on them.
        Vec3 p0 = point(std::max(i - 1, 0)), p1 = point(i), p2 = point(i + 1);
        Vec3 p3 = point(std::min(i + 2, n - 1));
        const Axis x(p0.x, p1.x, p2.x, p3.x), y(p0.y, p1.y, p2.y, p3.y), z(p0.z, p1.z, p2.z, p3.z);
        xs[0] = sample[j - 1].x, ys[0] = sample[j - 1].y, zs[0] = sample[j - 1].z;
        for (int k = 0; k < kSamplesPerSegment; ++k) xs[k + 1] = x.at(k), ys[k + 1] = y.at(k), zs[k + 1] = z.at(k);
        for (int k = 0; k < kSamplesPerSegment; ++k) {
            const float dx = xs[k + 1] - xs[k], dy = ys[k + 1] - ys[k], dz = zs[k + 1] - zs[k];
            steps[k] = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        for (int k = 0; k < kSamplesPerSegment; ++k, ++j) {
            sample[j] = {xs[k + 1], ys[k + 1], zs[k + 1]};
            length[j] = length[j - 1] + steps[k];
        }
    }
    sample[count - 1] = through.back();
    return p;
}

Vec3 MotionPath::at(double u) const {
    const std::vector<Vec3>& points = line_->samples;
    const std::vector<float>& sums = line_->lengths;
    if (u <= 0) return points.front();
    if (u >= 1) return points.back();
    const float target = static_cast<float>(u * length());
    // The first sample at or past the target. A move asks for points further and further along:
    // when the samples before the last one found are all short of the target, only those after
    // it are searched (a move passed over for many frames jumps far ahead).
    const std::size_t hint = std::min(hint_, sums.size() - 1);
    const auto first =
        hint > 0 && sums[hint - 1] >= target ? sums.begin() : sums.begin() + static_cast<std::ptrdiff_t>(hint);
    std::size_t i = static_cast<std::size_t>(std::lower_bound(first, sums.end(), target) - sums.begin());
    i = std::max<std::size_t>(1, std::min(i, sums.size() - 1));
    hint_ = i;
    float seg = sums[i] - sums[i - 1];
    float f = seg > 0 ? (target - sums[i - 1]) / seg : 0.0f;
    return points[i - 1] + (points[i] - points[i - 1]) * f;
}
