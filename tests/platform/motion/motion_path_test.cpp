#include "platform/motion/motion_path.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace test {
namespace {

// The curve as plainly written: 24 samples a segment of the Catmull-Rom formula, the lengths
// summed sample to sample. Positions of moving pawns, and so the moments their boxes touch,
// follow from these exact floats.
struct PlainCurve {
    std::vector<Vec3> samples;
    std::vector<float> lengths;
    PlainCurve(Vec3 from, const std::vector<Vec3>& through) {
        std::vector<Vec3> pts{from};
        pts.insert(pts.end(), through.begin(), through.end());
        samples.push_back(from);
        lengths.push_back(0);
        const int n = static_cast<int>(pts.size());
        for (int i = 0; i + 1 < n; ++i) {
            Vec3 p0 = pts[std::max(i - 1, 0)], p1 = pts[i], p2 = pts[i + 1], p3 = pts[std::min(i + 2, n - 1)];
            for (int k = 1; k <= 24; ++k) {
                float t = float(k) / 24, t2 = t * t, t3 = t2 * t;
                Vec3 q = (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
                          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
                         0.5f;
                lengths.push_back(lengths.back() + distance(samples.back(), q));
                samples.push_back(q);
            }
        }
        samples.back() = pts.back();
    }
    Vec3 at(double u) const {
        if (u <= 0) return samples.front();
        if (u >= 1) return samples.back();
        const float target = static_cast<float>(u * lengths.back());
        std::size_t i = static_cast<std::size_t>(std::lower_bound(lengths.begin(), lengths.end(), target) -
                                                 lengths.begin());
        i = std::max<std::size_t>(1, std::min(i, lengths.size() - 1));
        float seg = lengths[i] - lengths[i - 1];
        float f = seg > 0 ? (target - lengths[i - 1]) / seg : 0.0f;
        return samples[i - 1] + (samples[i] - samples[i - 1]) * f;
    }
};

TEST(MotionPath, ACurveIsExactlyThePlainFormulasSamples) {
    const Vec3 from{123.5f, 471.25f, 0};
    const std::vector<std::vector<Vec3>> cases = {
        {{159.5f, 471.25f, 0}, {195.5f, 471.25f, 0}},
        {{36, 0, 0}, {72, 0, 0}, {72, 36, 0}, {72, 72, 0}, {108.3f, 72.7f, 0}, {144.1f, 80, 0}},
        {{123.5f, 471.25f, 0}, {123.5f, 435.25f, 0}, {123.5f, 435.25f, 0}},  // standing still, doubled
        {{10, 20, 3}, {-40.125f, 7, -2}, {1e-3f, 9e3f, 0.5f}},
    };
    // Twice: a curve made again on the same points is the same.
    for (int round = 0; round < 2; ++round)
        for (const auto& through : cases) {
            MotionPath path = MotionPath::catmullRom(from, through);
            PlainCurve plain(from, through);
            ASSERT_EQ(path.length(), plain.lengths.back());
            for (int i = 0; i <= 1000; ++i) {
                Vec3 a = path.at(i / 1000.0), b = plain.at(i / 1000.0);
                ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "at " << i / 1000.0;
            }
            // Asked out of order, as a move passed over for many frames or a fresh move on the
            // same curve asks: far ahead, back, on a sample, at both ends.
            for (double u : {0.97, 0.02, 0.5, 0.5, 0.5001, 0.999999, 0.0, 0.31, 1.0, 0.3, 1e-9, 0.75}) {
                Vec3 a = path.at(u), b = plain.at(u);
                ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "at " << u;
            }
        }
    EXPECT_EQ(MotionPath::catmullRom(from, {}).length(), 0.0f);
}

// The clear stretch as plainly written: the rectangle of the point at u0 and each sample after
// it in turn, grown by the margin, until it meets an area.
double plainClearFrom(const MotionPath& path, double u0, const std::vector<Rect>& areas, float margin) {
    const std::vector<Vec3>& samples = path.samples();
    const std::vector<float>& lengths = path.lengths();
    Rect r;
    auto clearWith = [&](Vec3 p) {
        r.include(p);
        const Rect grown{r.minX - margin, r.minY - margin, r.maxX + margin, r.maxY + margin};
        for (const Rect& a : areas)
            if (grown.meets(a)) return false;
        return true;
    };
    const Vec3 start = path.at(u0);
    r = {start.x, start.y, start.x, start.y};
    if (!clearWith(start)) return u0;
    double clear = u0;
    const float from = static_cast<float>(u0 * path.length());
    for (auto i = std::upper_bound(lengths.begin(), lengths.end(), from); i != lengths.end(); ++i) {
        if (!clearWith(samples[static_cast<std::size_t>(i - lengths.begin())])) return clear;
        clear = path.length() > 0 ? *i / path.length() : 1.0;
    }
    return 1.0;
}

TEST(MotionPath, TheClearStretchIsThePlainSampleBySampleOne) {
    const Vec3 from{123.5f, 471.25f, 0};
    const std::vector<std::vector<Vec3>> paths = {
        {{159.5f, 471.25f, 0}},
        {{36, 0, 0}, {72, 0, 0}, {72, 36, 0}, {72, 72, 0}, {108.3f, 72.7f, 0}, {144.1f, 80, 0}},
        {{159.5f, 471.25f, 0},
         {195.5f, 471.25f, 0},
         {195.5f, 435.25f, 0},
         {195.5f, 399.25f, 0},
         {231.5f, 399.25f, 0},
         {267.5f, 399.25f, 0}},
    };
    int blockedInside = 0, clearToTheEnd = 0;
    for (const auto& through : paths) {
        const MotionPath path = MotionPath::catmullRom(from, through);
        // One small area put at every sample in turn and beside it, so that the first sample
        // it stops falls at every place among the samples taken together; and two areas at once.
        for (std::size_t k = 0; k < path.samples().size(); k += 3) {
            const Vec3 c = path.samples()[k];
            for (float off : {0.0f, 3.5f, -7.25f}) {
                const Rect area{c.x + off - 1, c.y - off - 1, c.x + off + 1, c.y - off + 1};
                const Rect far{c.x + 40, c.y + 40, c.x + 45, c.y + 45};
                for (const std::vector<Rect>& areas : {std::vector<Rect>{area}, std::vector<Rect>{far, area}})
                    for (double u0 : {0.0, 0.13, 0.5, 0.77, 0.999}) {
                        const double clear = path.clearFrom(u0, areas, 0.05f);
                        ASSERT_EQ(clear, plainClearFrom(path, u0, areas, 0.05f))
                            << "path of " << through.size() << " points, area at sample " << k << ", u0 "
                            << u0;
                        blockedInside += clear > u0 && clear < 1.0;
                        clearToTheEnd += clear == 1.0;
                    }
            }
        }
    }
    // Both ends of the answer were reached, not only the start.
    EXPECT_GT(blockedInside, 100);
    EXPECT_GT(clearToTheEnd, 100);
}

}  // namespace
}  // namespace test
