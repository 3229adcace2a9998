#include "edge_bands.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace {
// The part [t0, t1] of the segment a + t d, t in [0, 1], within the closed rectangle; false when
// they do not meet.
bool clip(Vec3 a, Vec3 d, double minX, double minY, double maxX, double maxY, double& t0, double& t1) {
    t0 = 0;
    t1 = 1;
    const double p[2] = {a.x, a.y}, v[2] = {d.x, d.y};
    const double lo[2] = {minX, minY}, hi[2] = {maxX, maxY};
    for (int axis = 0; axis < 2; ++axis) {
        if (v[axis] == 0) {
            if (p[axis] < lo[axis] || p[axis] > hi[axis]) return false;
            continue;
        }
        double ta = (lo[axis] - p[axis]) / v[axis], tb = (hi[axis] - p[axis]) / v[axis];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}
// Whether the rectangles come within the margin of one another.
bool near(const Rect& a, const Rect& b, double margin) {
    return a.minX <= b.maxX + margin && b.minX - margin <= a.maxX && a.minY <= b.maxY + margin &&
           b.minY - margin <= a.maxY;
}
}  // namespace

std::shared_ptr<const EdgeBands> EdgeBands::kept(const MotionPath& path, const std::vector<Rect>& areas,
                                                  double margin) {
    // By the line's address; the line is held with its bands, so no other line takes it.
    struct Kept {
        std::shared_ptr<const MotionPath::Line> line;
        std::shared_ptr<const EdgeBands> bands;
    };
    constexpr std::size_t kMaxKept = 2048;
    static std::unordered_map<const MotionPath::Line*, Kept> kept;
    auto it = kept.find(path.line().get());
    if (it != kept.end() && it->second.bands->areas() == areas && margin <= it->second.bands->widest())
        return it->second.bands;
    // Found for the whole path, the answers hold from anywhere along it.
    auto bands = std::make_shared<EdgeBands>();
    bands->build(path, 0, areas, margin);
    if (it != kept.end()) {
        it->second.bands = bands;
    } else {
        if (kept.size() >= kMaxKept) kept.clear();
        kept.emplace(path.line().get(), Kept{path.line(), bands});
    }
    return bands;
}

void EdgeBands::build(const MotionPath& path, double from, const std::vector<Rect>& areas, double margin) {
    areas_ = areas;
    widest_ = margin;
    near_.clear();
    const std::vector<Vec3>& points = path.samples();
    const std::vector<float>& lengths = path.lengths();
    // Most of the path lies far from every area: it is looked at in runs of pieces, and a run's
    // pieces one by one only when its bounds come near an area.
    constexpr std::uint32_t kRun = 16;
    const auto pieces = static_cast<std::uint32_t>(points.size() - 1);
    std::uint32_t first = 0;
    while (first < pieces && lengths[first + 1] < from) ++first;
    const std::uint32_t runs = (pieces - first + kRun - 1) / kRun;
    std::vector<Rect> runBounds(runs);
    Rect whole{points[first].x, points[first].y, points[first].x, points[first].y};
    for (std::uint32_t i = 0; i < runs; ++i) {
        const std::uint32_t run = first + i * kRun, end = std::min(run + kRun, pieces);
        Rect& b = runBounds[i];
        b = {points[run].x, points[run].y, points[run].x, points[run].y};
        for (std::uint32_t k = run + 1; k <= end; ++k) {
            b.minX = std::min(b.minX, points[k].x), b.maxX = std::max(b.maxX, points[k].x);
            b.minY = std::min(b.minY, points[k].y), b.maxY = std::max(b.maxY, points[k].y);
        }
        whole = whole.united(b);
    }
    for (std::uint32_t r = 0; r < areas.size(); ++r) {
        const Rect& a = areas[r];
        if (!near(whole, a, margin)) continue;
        for (std::uint32_t i = 0; i < runs; ++i) {
            if (!near(runBounds[i], a, margin)) continue;
            const std::uint32_t run = first + i * kRun, end = std::min(run + kRun, pieces);
            for (std::uint32_t k = run; k < end; ++k) {
                const Vec3 p = points[k], q = points[k + 1];
                const Rect piece{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
                if (near(piece, a, margin)) near_.emplace_back(k, r);
            }
        }
    }
    std::sort(near_.begin(), near_.end());
}

double EdgeBands::clearUntil(const MotionPath& path, double s, double margin) const {
    const std::vector<Vec3>& points = path.samples();
    const std::vector<float>& lengths = path.lengths();
    // The pieces are walked in the order of the path: the first one with a stretch reaching s
    // has the answer.
    auto it = std::lower_bound(near_.begin(), near_.end(), s, [&](const std::pair<std::uint32_t, std::uint32_t>& n, double v) {
        return lengths[n.first + 1] < v;
    });
    double first = std::numeric_limits<double>::infinity();
    for (; it != near_.end(); ++it) {
        const auto [k, r] = *it;
        if (lengths[k] > first) break;
        // Within the margin of the edge: inside the area grown by it, not inside the area
        // shrunk by it (which may be empty).
        const Rect& a = areas_[r];
        const Vec3 p = points[k], d = points[k + 1] - p;
        double o0, o1;
        if (!clip(p, d, a.minX - margin, a.minY - margin, a.maxX + margin, a.maxY + margin, o0, o1)) continue;
        const double s0 = lengths[k], span = lengths[k + 1] - lengths[k];
        const double iMinX = a.minX + margin, iMinY = a.minY + margin;
        const double iMaxX = a.maxX - margin, iMaxY = a.maxY - margin;
        double i0, i1;
        std::pair<double, double> bands[2] = {{s0 + o0 * span, s0 + o1 * span}, {1, 0}};
        if (iMinX < iMaxX && iMinY < iMaxY && clip(p, d, iMinX, iMinY, iMaxX, iMaxY, i0, i1)) {
            bands[0].second = s0 + i0 * span;
            bands[1] = {s0 + i1 * span, s0 + o1 * span};
        }
        for (const auto& [from, to] : bands) {
            if (from > to || to < s) continue;
            if (from <= s) return s;
            first = std::min(first, from);
        }
    }
    return first;
}
