#include "platform/host/tap_filter.hpp"

#include <gtest/gtest.h>

namespace {

TEST(TapFilter, AContactTapsOnceWhereItCameDown) {
    TapFilter taps;
    taps.down(1, 100, 200);
    auto at = taps.up(1, 103, 198);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->x, 100);
    EXPECT_EQ(at->y, 200);
    EXPECT_FALSE(taps.up(1, 103, 198)) << "a second lift of the same contact taps nothing";
}

TEST(TapFilter, ASecondFingerWhileTheFirstIsHeldIsIgnored) {
    TapFilter taps;
    taps.down(1, 100, 200);
    taps.down(2, 300, 400);
    EXPECT_FALSE(taps.up(2, 300, 400));
    EXPECT_TRUE(taps.up(1, 100, 200));
    // Two fingers down together, lifted in either order: one tap, from the first.
    taps.down(3, 10, 10);
    taps.down(4, 20, 20);
    auto first = taps.up(3, 10, 10);
    EXPECT_FALSE(taps.up(4, 20, 20));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->x, 10);
    // Once every finger is up, the next contact taps again.
    taps.down(5, 50, 50);
    EXPECT_TRUE(taps.up(5, 50, 50));
}

TEST(TapFilter, AContactThatSlidesAwayOrIsCancelledDoesNotTap) {
    TapFilter taps;
    taps.down(1, 100, 100);
    EXPECT_FALSE(taps.up(1, 100 + TapFilter::kSlop + 1, 100));
    taps.down(2, 100, 100);
    taps.cancel(2);
    EXPECT_FALSE(taps.holding());
    EXPECT_FALSE(taps.up(2, 100, 100));
}

TEST(TapFilter, LostContactsDoNotBlockTheNextTap) {
    TapFilter taps;
    taps.down(1, 100, 100);  // its lift never comes: the page was hidden
    taps.reset();
    taps.down(2, 50, 50);
    EXPECT_TRUE(taps.up(2, 50, 50));
    // An id coming down again without its lift is a new contact at the new point.
    taps.down(7, 10, 10);
    taps.down(7, 90, 90);
    auto at = taps.up(7, 90, 90);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->x, 90);
}

}  // namespace
