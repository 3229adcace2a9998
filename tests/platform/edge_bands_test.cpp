#include "platform/edge_bands.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace test {
namespace {

// Stretches kept from an earlier move answer every later move on the same line exactly as
// stretches found for that move alone would: from wherever along the line it asks, for any
// margin up to the one they were found for.
TEST(EdgeBands, KeptStretchesAnswerAsFreshlyFoundOnes) {
    const std::vector<Rect> gates = {{90, -10, 110, 10}, {90, 90, 110, 110}};
    const std::vector<Rect> post = {{190, 40, 210, 60}};
    struct Case {
        const char* what;
        MotionPath path;
        std::vector<Rect> areas;
    };
    const Case cases[] = {
        {"straight across a gate", MotionPath::straight({0, 0, 0}, {200, 0, 0}), gates},
        {"straight past a gate, a unit off", MotionPath::straight({0, 16, 0}, {200, 16, 0}), gates},
        {"a curve through both gates", MotionPath::catmullRom({0, 0, 0}, {{100, 0, 0}, {100, 100, 0}, {0, 100, 0}}), gates},
        {"a curve far from the post", MotionPath::catmullRom({0, 0, 0}, {{36, 0, 0}, {72, 0, 0}}), post},
        {"a curve ending on the post", MotionPath::catmullRom({100, 50, 0}, {{150, 60, 0}, {200, 50, 0}}), post},
    };
    const double margins[] = {0.05, 1.5, 4.0};
    for (const Case& c : cases) {
        for (double widest : margins) {
            const std::shared_ptr<const EdgeBands> kept = EdgeBands::kept(c.path, c.areas, widest);
            ASSERT_GE(kept->widest(), widest) << c.what;
            for (double margin : margins) {
                if (margin > widest) continue;
                for (int k = 0; k <= 40; ++k) {
                    const double s = c.path.length() * k / 40.0;
                    EdgeBands fresh;
                    fresh.build(c.path, s, c.areas, margin);
                    EXPECT_EQ(kept->clearUntil(c.path, s, margin), fresh.clearUntil(c.path, s, margin))
                        << c.what << ", from " << s << ", margin " << margin << " of " << widest;
                }
            }
        }
    }
}

// Kept while the line, the areas and a margin no wider than they were found for say so; found
// again otherwise.
TEST(EdgeBands, KeptForTheSameLineAreasAndNoWiderMargin) {
    const std::vector<Rect> gate = {{90, -10, 110, 10}}, moved = {{90, -9, 110, 11}};
    const MotionPath path = MotionPath::catmullRom({0, 0, 0}, {{100, 0, 0}, {200, 0, 0}});
    // The same points make the same line: a later move on them finds what this one found.
    const MotionPath again = MotionPath::catmullRom({0, 0, 0}, {{100, 0, 0}, {200, 0, 0}});
    const MotionPath other = MotionPath::catmullRom({0, 0, 0}, {{100, 0, 0}, {200, 1, 0}});
    const auto first = EdgeBands::kept(path, gate, 2.0);
    EXPECT_EQ(EdgeBands::kept(path, gate, 2.0), first);
    EXPECT_EQ(EdgeBands::kept(again, gate, 1.0), first);
    EXPECT_NE(EdgeBands::kept(other, gate, 2.0), first);
    EXPECT_NE(EdgeBands::kept(path, moved, 2.0)->areas(), first->areas());
    const auto wider = EdgeBands::kept(path, gate, 3.0);
    EXPECT_NE(wider, first);
    EXPECT_EQ(wider->widest(), 3.0);
    EXPECT_EQ(EdgeBands::kept(path, gate, 2.5), wider);
    // What an earlier caller holds stays as it was found.
    EXPECT_EQ(first->widest(), 2.0);
    EXPECT_EQ(first->areas(), gate);
}

}  // namespace
}  // namespace test
