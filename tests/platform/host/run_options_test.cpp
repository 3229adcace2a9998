/*
 * Parses page queries into PageOptions and checks both outcomes: accepted ones set the options,
 * refused ones return false with an exact message that starts with the parameter's name.
 */
#include "platform/host/run_options.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PageQuery, ReadsWhatAnAddressAsks) {
    PageOptions o;
    std::string error;
    // Percent escapes are decoded, a bare autoplay counts as on, and utm_source passes without an
    // error.
    ASSERT_TRUE(parsePageQuery("?seed=12&dice=6,3,1&scene=Runtime%20Demo&autoplay&transcript=1&utm_source=x",
                               o, error))
        << error;
    EXPECT_EQ(o.seed, std::optional<std::uint64_t>(12));
    EXPECT_EQ(o.dice, (std::vector<int>{6, 3, 1}));
    EXPECT_EQ(o.scene, "Runtime Demo");
    EXPECT_TRUE(o.autoplay);
    EXPECT_TRUE(o.transcript);

    // Parsed into the same o again, so options missing here must lose the values set above.
    ASSERT_TRUE(parsePageQuery("", o, error));
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_TRUE(o.dice.empty());
    EXPECT_TRUE(o.scene.empty());
    EXPECT_FALSE(o.autoplay);

    // The leading question mark is optional, and a plus sign reads as a space.
    ASSERT_TRUE(parsePageQuery("scene=Main+Menu&autoplay=0", o, error));
    EXPECT_EQ(o.scene, "Main Menu");
    EXPECT_FALSE(o.autoplay);
}

TEST(PageQuery, RefusesBadValuesNamingTheParameter) {
    // The 20-digit seed exceeds 18446744073709551615, the largest unsigned 64-bit value. Messages
    // quote the decoded value, so ..%2F comes back as ../ there.
    struct Case {
        const char* query;
        const char* error;
    } cases[] = {
        {"?dice=6,7", "dice: '7' is not a die value from 1 to 6"},
        {"?dice=", "dice: expects a comma-separated list of values from 1 to 6"},
        {"?dice=6,", "dice: expects a comma-separated list of values from 1 to 6"},
        {"?seed=-1", "seed: '-1' is not a whole number"},
        {"?seed=99999999999999999999", "seed: '99999999999999999999' is not a whole number"},
        {"?scene=", "scene: needs a scene name"},
        // The name becomes a file name: a path is never taken from an address.
        {"?scene=..%2F..%2Fsecret", "scene: '../../secret' is not a scene name"},
        {"?scene=a/b", "scene: 'a/b' is not a scene name"},
        {"?autoplay=yes", "autoplay: 'yes' is not 1 or 0"},
    };
    for (const Case& c : cases) {
        PageOptions o;
        std::string error;
        EXPECT_FALSE(parsePageQuery(c.query, o, error)) << c.query;
        EXPECT_EQ(error, c.error) << c.query;
    }
}

}  // namespace
