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

}  // namespace
}  // namespace test
